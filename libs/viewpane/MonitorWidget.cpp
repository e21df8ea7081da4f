/*
 * Keeps a recording label at the end of the pane's title bar: slot_setBtnCheck switches it for
 * BTN_RECORD alone, and slot_resetWnd hides it once the base class has reset the pane.
 */
#include "MonitorWidget.h"

#include "viewpane/MultiLanguage.h"

#include <QHBoxLayout>
#include <QLabel>

CMonitorWidget::CMonitorWidget(QWidget *container, int index) : CVideoWidget(container, index)
{
    ShowTitleWidget(true);
    m_recordMark = new QLabel(QStringLiteral("\u25CF ") + PaneTr("ViewPane.Recording"), TitleBar());
    m_recordMark->setObjectName(QStringLiteral("RecordMark"));
    // Red on the dark title bar, bold so that it reads at the bar's height.
    m_recordMark->setStyleSheet(QStringLiteral("color:#ff6b6b; font-weight:bold;"));
    m_recordMark->hide();
    TitleLayout()->addWidget(m_recordMark);
}

bool CMonitorWidget::RecordMarkShown() const
{
    // isHidden reads the label's own setting; isVisible would also be false whenever the pane or
    // its window is not on screen.
    return !m_recordMark->isHidden();
}

void CMonitorWidget::slot_setBtnCheck(Btn_type_EX btnType, bool bCheck)
{
    if (btnType == BTN_RECORD)
        m_recordMark->setVisible(bCheck);
}

void CMonitorWidget::slot_resetWnd()
{
    CVideoWidget::slot_resetWnd();
    m_recordMark->hide();
}
