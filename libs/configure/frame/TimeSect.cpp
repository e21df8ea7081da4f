// CTimeSect is the library's one exported class: its public header may name
// only Qt types, so the title bar, the form and the state live in a hidden
// object that gives the dialog the look and drag of the library's title
// dialogs without deriving from them.
#include "Configure.h"

#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "TimeLine.h"
#include "frame/TitleDialog.h"
#include "ui_TimeSect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <memory>

namespace wdconf {

// The hidden side of CTimeSect: its title bar, form and state.
class CTimeSectImpl : public QObject {
public:
    // Only stores the dialog and creates the form object; the row arrays stay null until SetUpForm
    // has run.
    explicit CTimeSectImpl(QDialog *dialog) :
        QObject(dialog), m_dialog(dialog), m_ui(std::make_unique<Ui_CTimeSect>())
    {
    }

    // The library's title-bar frame on the dialog; returns the body's layout.
    QVBoxLayout *BuildFrame();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Sets the form up on inner and lists its rows.
    void SetUpForm(QDialog *inner);

    QDialog *m_dialog;
    std::unique_ptr<Ui_CTimeSect> m_ui;
    // The form's section rows, in order, and its day boxes, Sunday first.
    std::array<QLabel *, kSectionsPerDay> m_lbSect = {};
    std::array<QTimeEdit *, kSectionsPerDay> m_edbeg = {};
    std::array<QTimeEdit *, kSectionsPerDay> m_edend = {};
    std::array<QCheckBox *, kSectionsPerDay> m_ck = {};
    std::array<QCheckBox *, kWeekDays> m_days = {};
    // The edited day's sections as last loaded or accepted; edits reach them only through a
    // successful OK.
    RQ_TSECT m_sections[kSectionsPerDay] = {};
    // The caller's whole week, not owned: seven days of six records in one run. Null until
    // SetWeekDay, and OK then writes to no week.
    RQ_TSECT *m_week = nullptr;
    // The day being edited; -1 matches no day box.
    int m_day = -1;
    // The days OK writes to. Setting a box from code does not send buttonClicked, so whoever does
    // that must update this array as well.
    std::array<bool, kWeekDays> m_copyTo = {};
    // Ties each day box to its day index, both ways: button(day) and id(box).
    QButtonGroup *m_dayGroup = nullptr;
    wdkit::WindowDrag m_drag;
    int m_dragBand = 0;
};

QVBoxLayout *CTimeSectImpl::BuildFrame()
{
    const wdkit::TitleDialogLook look = ConfDialogLook();
    const wdkit::TitleDialogFrame frame = wdkit::BuildTitleDialogFrame(*m_dialog, look);
    m_dragBand = look.dragBand;
    QDialog *dialog = m_dialog;
    // The result is set before hide(), which ends a running exec(), so exec() returns Rejected.
    connect(frame.closeButton, &QToolButton::clicked, dialog, [dialog] {
        dialog->setResult(QDialog::Rejected);
        dialog->hide();
    });
    // Mouse events on the dialog reach eventFilter only through this.
    m_dialog->installEventFilter(this);
    return frame.bodyLayout;
}

// Gathers the form's separately named widgets into arrays, so that the rest can loop over sections
// and days.
void CTimeSectImpl::SetUpForm(QDialog *inner)
{
    m_ui->setupUi(inner);
    m_lbSect = {m_ui->m_lbSect_1, m_ui->m_lbSect_2, m_ui->m_lbSect_3,
                m_ui->m_lbSect_4, m_ui->m_lbSect_5, m_ui->m_lbSect_6};
    m_edbeg = {m_ui->m_edbeg1, m_ui->m_edbeg2, m_ui->m_edbeg3,
               m_ui->m_edbeg4, m_ui->m_edbeg5, m_ui->m_edbeg6};
    m_edend = {m_ui->m_edend1, m_ui->m_edend2, m_ui->m_edend3,
               m_ui->m_edend4, m_ui->m_edend5, m_ui->m_edend6};
    m_ck = {m_ui->m_ck1, m_ui->m_ck2, m_ui->m_ck3, m_ui->m_ck4, m_ui->m_ck5, m_ui->m_ck6};
    // Sunday must come first: the position becomes the button id, the index into m_copyTo and the
    // day's place in the week.
    m_days = {m_ui->m_ckSun,  m_ui->m_skMon, m_ui->m_cktue, m_ui->m_ckwed,
              m_ui->m_cksurs, m_ui->m_ckfr,  m_ui->m_cksat};
}

// The drag of the library's title dialogs; the dialog's own handlers run after.
bool CTimeSectImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The event type just matched guarantees a QMouseEvent, which makes the cast valid. The
        // band limits apply to the press; moves and the release go to the same m_drag object.
        m_drag.Press(*m_dialog, *static_cast<QMouseEvent *>(event), m_dragBand);
        break;
    case QEvent::MouseMove:
        m_drag.Move(*m_dialog, *static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        m_drag.Release(*static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

} // namespace wdconf

// The order matters: the frame supplies the layout the form goes into, the form fills the row
// arrays, and everything after, Translate() included, uses those arrays. A caller then loads the
// day with SetTimeSect, names the week with SetWeekDay and runs exec().
CTimeSect::CTimeSect(QWidget *parent) : QDialog(parent), m_impl(new wdconf::CTimeSectImpl(this))
{
    QVBoxLayout *contentLayout = m_impl->BuildFrame();

    auto *inner = new QDialog(contentLayout->parentWidget());
    inner->setWindowFlags(Qt::Widget);
    m_impl->SetUpForm(inner);
    contentLayout->addWidget(inner);

    wdconf::CTimeSectImpl &impl = *m_impl;
    // Only four sections are shown. The hidden rows 5 and 6 still take part in loading, checking
    // and saving.
    for (int s = 4; s < wdconf::kSectionsPerDay; ++s) {
        impl.m_lbSect[s]->hide();
        impl.m_edbeg[s]->hide();
        impl.m_edend[s]->hide();
        impl.m_ck[s]->hide();
    }
    m_impl->m_dayGroup = new QButtonGroup(this);
    // A button group is exclusive by default, which would allow only one day to be ticked.
    m_impl->m_dayGroup->setExclusive(false);
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        m_impl->m_dayGroup->addButton(impl.m_days[d], d);

    wdconf::CGlobalConfData *skin = wdconf::CGlobalConfData::Instance();
    for (CPictureButton *button : {impl.m_ui->m_btnOK, impl.m_ui->m_btnCancel})
        skin->SetBtnPicState(button, QStringLiteral("Login_Operate_Btn"), QStringLiteral("PicSetting.Conf"));

    connect(impl.m_ui->m_btnOK, &QToolButton::clicked, this, &CTimeSect::slot_onBtnOk);
    connect(impl.m_ui->m_btnCancel, &QToolButton::clicked, this, &CTimeSect::slot_onBtnCancel);
    // Uses clicked, not toggled: slot_buttonClicked sets this box from code, which must not count
    // as a request to change every day.
    connect(impl.m_ui->m_copyall_checkbox, &QCheckBox::clicked, this, &CTimeSect::slot_CheckAll);
    connect(m_impl->m_dayGroup, &QButtonGroup::buttonClicked, this, &CTimeSect::slot_buttonClicked);
    Translate();
}

// The impl is a child object: the dialog's children go with it.
CTimeSect::~CTimeSect() = default;

void CTimeSect::SetTimeSect(RQ_TSECT *day)
{
    // Works on a copy, so the caller's day stays untouched while the user edits.
    std::memcpy(m_impl->m_sections, day, sizeof(m_impl->m_sections));
    wdconf::CTimeSectImpl &impl = *m_impl;
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        RQ_TSECT &sect = m_impl->m_sections[s];
        // QTime accepts hours 0 to 23 only, so 24:00 becomes 23:59:59. Both fall in the day bar's
        // last slot, so the bar looks the same afterwards.
        if (sect.beginHour == 24) {
            sect.beginHour = 23;
            sect.beginMinute = 59;
            sect.beginSecond = 59;
        }
        if (sect.endHour == 24) {
            sect.endHour = 23;
            sect.endMinute = 59;
            sect.endSecond = 59;
        }
        impl.m_edbeg[s]->setTime(QTime(sect.beginHour, sect.beginMinute, sect.beginSecond));
        impl.m_edend[s]->setTime(QTime(sect.endHour, sect.endMinute, sect.endSecond));
        impl.m_ck[s]->setChecked(sect.enable != 0);
    }
}

// Keeps the pointer itself, so week must stay valid until the dialog ends. A day outside 0 to 6
// locks no box and leaves every day free to choose.
void CTimeSect::SetWeekDay(RQ_TSECT *week, int day)
{
    m_impl->m_week = week;
    m_impl->m_day = day;
    if (day >= 0 && day < wdconf::kWeekDays) {
        QAbstractButton *box = m_impl->m_dayGroup->button(day);
        box->setChecked(true);
        // The edited day's box is ticked and locked; a disabled box cannot be clicked, so its
        // m_copyTo mark stays true and OK always writes that day.
        box->setEnabled(false);
        m_impl->m_copyTo[day] = true;
    }
    EnableAllWeekDay(day);
}

// Passes over day itself, so the lock SetWeekDay put on it remains.
void CTimeSect::EnableAllWeekDay(int day)
{
    for (int d = 0; d < wdconf::kWeekDays; ++d) {
        if (d != day)
            m_impl->m_dayGroup->button(d)->setEnabled(true);
    }
}

void CTimeSect::Translate()
{
    using wdconf::ConfTr;
    wdconf::CTimeSectImpl &impl = *m_impl;
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        impl.m_lbSect[s]->setText(ConfTr(QStringLiteral("Config.Sect_%1").arg(s + 1)));
        impl.m_ck[s]->setText(ConfTr("Config.Enable"));
    }
    impl.m_ui->m_lbStart->setText(ConfTr("Config.StartTime"));
    impl.m_ui->m_lbStop->setText(ConfTr("Config.StopTime"));
    impl.m_ui->m_copyall_checkbox->setText(ConfTr("Config.CopyAll"));
    // Lookup keys in the order of m_days, Sunday first. Their spelling must match the language
    // file, or the key itself is shown.
    static const char *const dayKeys[wdconf::kWeekDays] = {
        QT_TR_NOOP("Config.Sunday"),     QT_TR_NOOP("Config.Monday"),   QT_TR_NOOP("Config.Tuesday"),
        QT_TR_NOOP("Config.Wednessday"), QT_TR_NOOP("Config.Thursday"), QT_TR_NOOP("Config.Friday"),
        QT_TR_NOOP("Config.Satday")};
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        impl.m_days[d]->setText(ConfTr(dayKeys[d]));
    impl.m_ui->m_btnOK->setText(ConfTr("OK"));
    impl.m_ui->m_btnCancel->setText(ConfTr("Cancel"));
}

// All or nothing: the rows are gathered into a local array, and the first bad one shows a notice
// and returns with the dialog open and neither m_sections nor the week changed.
void CTimeSect::slot_onBtnOk()
{
    wdconf::CTimeSectImpl &impl = *m_impl;
    RQ_TSECT edited[wdconf::kSectionsPerDay];
    std::memcpy(edited, m_impl->m_sections, sizeof(edited));
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        RQ_TSECT &sect = edited[s];
        sect.enable = impl.m_ck[s]->isChecked() ? 1 : 0;
        // A row switched off is not checked and keeps its stored times, whatever its edits show.
        if (sect.enable == 0)
            continue;
        const QTime begin = impl.m_edbeg[s]->time();
        const QTime end = impl.m_edend[s]->time();
        // Equal times are refused too. A section cannot cross midnight: 22:00 to 06:00 fails here
        // and has to be entered as two sections.
        if (!(begin < end)) {
            wdconf::ConfNotice(QT_TR_NOOP("Config.tip.The begin time should smaller than the end time"));
            return;
        }
        sect.beginHour = begin.hour();
        sect.beginMinute = begin.minute();
        sect.beginSecond = begin.second();
        sect.endHour = end.hour();
        sect.endMinute = end.minute();
        sect.endSecond = end.second();
    }
    std::memcpy(m_impl->m_sections, edited, sizeof(edited));
    // Writes the same six sections to every marked day, the edited one included, since SetWeekDay
    // marked it. Day 2, section index 3 is record 2 * 6 + 3 = 15.
    if (m_impl->m_week) {
        for (int d = 0; d < wdconf::kWeekDays; ++d) {
            if (!m_impl->m_copyTo[d])
                continue;
            for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
                // Field by field: the target's padding stays as it was.
                RQ_TSECT &to = m_impl->m_week[d * wdconf::kSectionsPerDay + s];
                const RQ_TSECT &from = edited[s];
                to.enable = from.enable;
                to.beginHour = from.beginHour;
                to.beginMinute = from.beginMinute;
                to.beginSecond = from.beginSecond;
                to.endHour = from.endHour;
                to.endMinute = from.endMinute;
                to.endSecond = from.endSecond;
            }
        }
    }
    // Makes exec() return 1, the value on which CRecordTimeSet repaints its rows.
    accept();
}

// Nothing has to be undone: the edits so far live only in the widgets.
void CTimeSect::slot_onBtnCancel()
{
    reject();
}

void CTimeSect::slot_CheckAll()
{
    const bool checked = m_impl->m_ui->m_copyall_checkbox->isChecked();
    for (int d = 0; d < wdconf::kWeekDays; ++d) {
        // The edited day stays marked even when copy-all is cleared; otherwise OK would no longer
        // save the day it was opened for.
        if (d == m_impl->m_day)
            continue;
        m_impl->m_dayGroup->button(d)->setChecked(checked);
        // setChecked() does not send buttonClicked, so the mark is set here by hand.
        m_impl->m_copyTo[d] = checked;
    }
    EnableAllWeekDay(m_impl->m_day);
}

void CTimeSect::slot_buttonClicked(QAbstractButton *button)
{
    // id() gives -1 for a button outside the group, which the range check drops.
    const int day = m_impl->m_dayGroup->id(button);
    if (day < 0 || day >= wdconf::kWeekDays)
        return;
    m_impl->m_copyTo[day] = button->isChecked();
    bool all = true;
    for (bool flag : m_impl->m_copyTo)
        all = all && flag;
    // Keeps copy-all in step with the single boxes: with Monday being edited, ticking the last of
    // the other six days ticks it, and clearing one of them clears it.
    m_impl->m_ui->m_copyall_checkbox->setChecked(button->isChecked() && all);
}
