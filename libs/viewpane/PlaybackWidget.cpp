#include "PlaybackWidget.h"

CPlaybackWidget::CPlaybackWidget(QWidget *container, int index)
    : CVideoWidget(container, index)
{
    ShowTitleWidget(false);
    // The container sets the real geometry.
    resize(300, 400);
    SetSpeedText(tr("1X"));
}

void CPlaybackWidget::SetSpeed(int code)
{
    QString text;
    switch (code) {
    case 0:
    case 1024:
        text = tr("1X");
        break;
    case 128:
        text = tr("1/8X");
        break;
    case 256:
        text = tr("1/4X");
        break;
    case 512:
        text = tr("1/2X");
        break;
    case 2048:
        text = tr("2X");
        break;
    case 4096:
        text = tr("4X");
        break;
    case 8192:
        text = tr("8X");
        break;
    default:
        break;
    }
    SetSpeedText(text);
}

void CPlaybackWidget::slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2)
{
    if (type == WND_MSG_SPEED) {
        SetSpeed(nParam1);
        return;
    }
    CVideoWidget::slot_wndMesInfo(type, nParam1, strParam2);
}
