/*
 * Builds one day's row and connects it to its owner. The row keeps no schedule: SetTimeSect turns
 * the sections into slots and hands them to the bar, and a click on the set button only reports
 * the day index, leaving the edit and the repaint to whoever listens.
 */
#include "RecordDaySet.h"

#include "ui_RecordDaySet.h"

#include "Configure.h"
#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "TimeLine.h"

#include <QLabel>

namespace wdconf {

CRecordDaySet::CRecordDaySet(QWidget *parent, int dayIndex) :
    QFrame(parent), m_ui(std::make_unique<Ui_CRecordDaySet>()), m_dayIndex(dayIndex)
{
    m_ui->setupUi(this);
    m_ui->horizontalLayout->setAlignment(Qt::AlignLeft);
    SetTimeShow(dayIndex == 0);
    CGlobalConfData::Instance()->SetBtnPicState(m_ui->m_btnSet, QStringLiteral("UIInside_Operate_Chk"),
                                                QStringLiteral("PicSetting.Conf"));
    connect(m_ui->m_btnSet, &QToolButton::clicked, this, &CRecordDaySet::slot_onBtnSetClick);
    Translate();
}

CRecordDaySet::~CRecordDaySet() = default;

void CRecordDaySet::SetTimeSect(RQ_TSECT *day)
{
    int daySlots[kDaySlotCount];
    // A local array is enough, since the bar copies the slots.
    TimeSectToSlots(day, daySlots);
    m_ui->m_timeLine->setTimeSet(daySlots);
}

void CRecordDaySet::SetWeekInfo(QString text)
{
    m_ui->m_lbWeekDay->setText(text);
}

void CRecordDaySet::SetTimeShow(bool show)
{
    m_ui->m_widget->setVisible(show);
}

void CRecordDaySet::Translate()
{
    m_ui->m_btnSet->setText(ConfTr("Config.Set"));
}

void CRecordDaySet::slot_onBtnSetClick()
{
    // The index is fixed at construction, so the owner can use one slot for every row.
    emit sig_btnSet(m_dayIndex);
}

} // namespace wdconf
