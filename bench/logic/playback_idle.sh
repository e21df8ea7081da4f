#!/bin/sh
# Idle CPU of tools/logicctl with four playback sessions open and paused:
# four simulated devices serve the fixture disk, logicctl logs them in,
# starts a playback by time of channel 0 on each into playback windows 0-3,
# pauses all four and then idles; the CPU time the process uses over the idle
# span is read from /proc and printed as a share of one core.
# With PLAYING below 4, only that many devices play (the others stay logged
# in), for the share of the idle logic and device connections alone.
# usage: bench/logic/playback_idle.sh [BUILD_DIR] [SECONDS] [PLAYING]
set -eu
build=${1:-build}
seconds=${2:-20}
playing=${3:-4}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; kill "$ctl" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/bin/devsim" --disk "$build/fixtures/simdisk" --device d1 --device d2 --device d3 --device d4 \
    >"$work/sim.out" 2>&1 &
sim=$!
while [ "$(grep -c '^DEVICE' "$work/sim.out" 2>/dev/null || true)" -lt 4 ]; do sleep 0.1; done

from=$(date -d '2024-01-01 10:00:00' +%s)
script="$work/idle.lcs"
: >"$script"
n=0
for port in $(awk '/^DEVICE/ { print $3 }' "$work/sim.out"); do
    n=$((n + 1))
    cat >>"$script" <<EOF
device id=$n addr=127.0.0.1 port=$port password=123456 fac=0
send 202 dev=$n
wait answer 202 dev=$n result=0
EOF
    [ "$n" -le "$playing" ] || continue
    cat >>"$script" <<EOF
play id=$((100 + n)) dev=$n channel=0 from=$from to=$((from + 4)) window=$((n - 1))
send 403 channel=$((100 + n)) param=1
wait answer 403 channel=$((100 + n)) result=0
send 405 channel=$((100 + n)) param=1
wait answer 405 channel=$((100 + n)) result=0
EOF
done
echo "sleep $(((seconds + 5) * 1000))" >>"$script"

"$build/bin/logicctl" "$script" >"$work/ctl.out" 2>&1 &
ctl=$!
while [ "$(grep -c 'ok wait answer 202' "$work/ctl.out" 2>/dev/null || true)" -lt 4 ] \
    || [ "$(grep -c 'ok wait answer 405' "$work/ctl.out" 2>/dev/null || true)" -lt "$playing" ]; do
    if ! kill -0 "$ctl" 2>/dev/null || grep -q '^fail\|^error' "$work/ctl.out"; then
        cat "$work/ctl.out" >&2
        exit 1
    fi
    sleep 0.1
done
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$ctl/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
echo "logicctl, 4 devices, $playing paused playbacks: $((t1 - t0)) ticks of 1/$hz s in $seconds s" \
    "= $(awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }') % of a core"
