#!/bin/sh
# Starts the simulator, writes the viewer's first pane to a PNG, stops the
# simulator: live_shot.sh DEVSIM VIEWER STREAM OUT
set -u
devsim=$1 viewer=$2 stream=$3 out=$4
fifo=$(mktemp -u) && mkfifo "$fifo" || exit 1
"$devsim" --device dvr1 --channels 4 --stream "$stream" >"$fifo" &
sim=$!
port=
while read -r word name value; do
    [ "$word" = DEVICE ] && port=$value
    [ "$word" = READY ] && break
done <"$fifo"
rm -f "$fifo"
status=1
if [ -n "$port" ]; then
    QT_QPA_PLATFORM=offscreen "$viewer" --port "$port" --channels 4 --screenshot "$out"
    status=$?
fi
kill "$sim" 2>/dev/null
wait "$sim" 2>/dev/null
exit $status
