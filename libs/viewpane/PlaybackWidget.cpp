/*
 * Turns the speed codes that arrive as WND_MSG_SPEED messages into the short text the pane keeps,
 * and hands the other message types on to the CVideoWidget handler.
 */
#include "PlaybackWidget.h"

CPlaybackWidget::CPlaybackWidget(QWidget *container, int index) : CVideoWidget(container, index)
{
    ShowTitleWidget(false);
    // The container sets the real geometry.
    resize(300, 400);
    SetSpeedText(tr("1X"));
}

void CPlaybackWidget::SetSpeed(int code)
{
    static const struct {
        int code;
        const char *text;
    } speeds[] = {
        {0, QT_TR_NOOP("1X")},     {128, QT_TR_NOOP("1/8X")}, {256, QT_TR_NOOP("1/4X")},
        {512, QT_TR_NOOP("1/2X")}, {1024, QT_TR_NOOP("1X")},  {2048, QT_TR_NOOP("2X")},
        {4096, QT_TR_NOOP("4X")},  {8192, QT_TR_NOOP("8X")},
    };
    // Stays empty for a code outside the table, so an unknown speed replaces the former text
    // instead of leaving it.
    QString text;
    for (const auto &speed : speeds)
        if (speed.code == code)
            text = tr(speed.text);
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
