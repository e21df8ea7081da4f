/*
 * Builds the stop button into the title bar that the base pane supplies, and turns its click into
 * two signals carrying the pane's index.
 */
#include "AlarmWidget.h"

#include "VideoPicButton.h"

#include <QHBoxLayout>

namespace {

constexpr int kStopButtonSide = 18;

} // namespace

CAlarmWidget::CAlarmWidget(QWidget *container, int index) : CVideoWidget(container, index)
{
    m_stopBtn = new CVideoPicButton(TitleBar());
    m_stopBtn->setMaximumSize(kStopButtonSide, kStopButtonSide);
    m_stopBtn->setFocusPolicy(Qt::TabFocus);
    m_stopBtn->setStyleSheet(QStringLiteral(
        "QToolButton{\n\tborder:0px;\n}\nQToolButton:hover{border:1px solid #cccccc;border-radius:3px;}"));
    m_stopBtn->SetBtnPicState(QStringLiteral("ViewPane_Alarmstop_Btn"), false, false,
                              QStringLiteral("PicSetting.Conf"));
    TitleLayout()->addWidget(m_stopBtn);
    connect(m_stopBtn, &QToolButton::clicked, this, &CAlarmWidget::slot_onStopClick);
}

void CAlarmWidget::slot_onStopClick()
{
    // Activation goes out before the close, so a receiver that acts on the active pane already has
    // this one.
    emit sig_activWnd(GetWndIndex());
    emit sig_OnBtnClick(GetWndIndex(), BTN_CLOSE);
}
