/*
 * Runs the weekly schedule dialog on its own copy of the week. SetTimeSect fills the copy and
 * paints the rows; a row's set button leads to slot_onWeekDaySet, which lets CTimeSect edit the
 * copy in place and then repaints. OK and Cancel only end the dialog with a result, so taking the
 * copy over is the caller's step.
 */
#include "RecordTimeSet.h"

#include "ui_RecordTimeSet.h"

#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "RecordDaySet.h"

#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

CRecordTimeSet::CRecordTimeSet(QWidget *parent) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_CRecordTimeSet>())
{
    // The form is itself a dialog; the Qt::Widget flag makes it an embedded child instead of a
    // window of its own.
    auto *inner = new QDialog(this);
    inner->setWindowFlags(Qt::Widget);
    m_ui->setupUi(inner);
    CGlobalConfData *skin = CGlobalConfData::Instance();
    for (CPictureButton *button : {m_ui->m_btnOk, m_ui->m_btnCanel})
        skin->SetBtnPicState(button, QStringLiteral("Login_Operate_Btn"), QStringLiteral("PicSetting.Conf"));

    auto *rows = new QVBoxLayout(inner);
    rows->setAlignment(Qt::AlignTop);
    for (int d = 0; d < kWeekDays; ++d) {
        m_days[d] = new CRecordDaySet(inner, d);
        // Keys run from Config.week.0 to Config.week.6, in row order.
        m_days[d]->SetWeekInfo(ConfTr(QStringLiteral("Config.week.%1").arg(d)));
        connect(m_days[d], &CRecordDaySet::sig_btnSet, this, &CRecordTimeSet::slot_onWeekDaySet);
        rows->addWidget(m_days[d]);
    }
    // Added after the loop, so the button strip sits below the seven rows.
    rows->addWidget(m_ui->m_WidgetBottom);
    contentLayout()->addWidget(inner);

    connect(m_ui->m_btnOk, &QToolButton::clicked, this, &CRecordTimeSet::slot_onBtnOk);
    connect(m_ui->m_btnCanel, &QToolButton::clicked, this, &CRecordTimeSet::slot_onBtnCancel);
    Translate();
}

CRecordTimeSet::~CRecordTimeSet() = default;

void CRecordTimeSet::SetTimeSect(RQ_TSECT (*week)[kSectionsPerDay])
{
    // The size is that of the member array, 7 days of 6 sections, so week must point at seven full
    // days.
    std::memcpy(m_timeSect, week, sizeof(m_timeSect));
    ReloadDays();
}

void CRecordTimeSet::ReloadDays()
{
    for (int d = 0; d < kWeekDays; ++d)
        m_days[d]->SetTimeSect(m_timeSect[d]);
}

void CRecordTimeSet::Translate()
{
    m_ui->m_btnOk->setText(ConfTr("OK"));
    m_ui->m_btnCanel->setText(ConfTr("Cancel"));
}

void CRecordTimeSet::slot_onWeekDaySet(int day)
{
    if (day < 0 || day >= kWeekDays)
        return;
    CTimeSect dialog(this);
    dialog.SetTimeSect(m_timeSect[day]);
    // Passes the whole week, not just the day, because OK in that dialog writes straight into
    // m_timeSect for each day ticked there.
    dialog.SetWeekDay(&m_timeSect[0][0], day);
    // The copy may have changed other days too.
    if (dialog.exec() == 1) {
        ReloadDays();
        update();
    }
}

void CRecordTimeSet::slot_onBtnOk()
{
    accept();
}

void CRecordTimeSet::slot_onBtnCancel()
{
    reject();
}

} // namespace wdconf
