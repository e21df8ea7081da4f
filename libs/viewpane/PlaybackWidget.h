#pragma once

#include "VideoWidget.h"

// A pane of the playback page: no title bar; keeps the speed text of the
// last speed code ("1X" until the first), which the playback toolbar shows
// in its tool tips.
class CPlaybackWidget : public CVideoWidget {
    Q_OBJECT
public:
    CPlaybackWidget(QWidget *container, int index);

    // The speed text of a code: 0 and 1024 "1X", 128 "1/8X", 256 "1/4X",
    // 512 "1/2X", 2048 "2X", 4096 "4X", 8192 "8X", anything else empty.
    void SetSpeed(int code);

protected slots:
    void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) override;
};
