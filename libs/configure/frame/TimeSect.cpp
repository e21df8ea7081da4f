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

namespace wdconf {

class Ui_CTimeSect {
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbStart = nullptr;
    QLabel *m_lbStop = nullptr;
    std::array<QLabel *, kSectionsPerDay> m_lbSect = {};
    std::array<QTimeEdit *, kSectionsPerDay> m_edbeg = {};
    std::array<QTimeEdit *, kSectionsPerDay> m_edend = {};
    std::array<QCheckBox *, kSectionsPerDay> m_ck = {};
    QGroupBox *groupBox = nullptr;
    QCheckBox *m_copyall_checkbox = nullptr;
    // Day order: Sunday first.
    std::array<QCheckBox *, kWeekDays> m_days = {};
    CPictureButton *m_btnOK = nullptr;
    CPictureButton *m_btnCancel = nullptr;

    void setupUi(QWidget *CTimeSect)
    {
        CTimeSect->setObjectName(QStringLiteral("CTimeSectForm"));
        auto *outer = new QVBoxLayout(CTimeSect);
        gridLayout = new QGridLayout();
        m_lbStart = ConfMake<QLabel>(CTimeSect, "m_lbStart");
        m_lbStop = ConfMake<QLabel>(CTimeSect, "m_lbStop");
        gridLayout->addWidget(m_lbStart, 0, 1);
        gridLayout->addWidget(m_lbStop, 0, 2);
        for (int s = 0; s < kSectionsPerDay; ++s) {
            const QString k = QString::number(s + 1);
            m_lbSect[s] = new QLabel(CTimeSect);
            m_lbSect[s]->setObjectName(QStringLiteral("m_lbSect_") + k);
            m_edbeg[s] = new QTimeEdit(CTimeSect);
            m_edbeg[s]->setObjectName(QStringLiteral("m_edbeg") + k);
            m_edend[s] = new QTimeEdit(CTimeSect);
            m_edend[s]->setObjectName(QStringLiteral("m_edend") + k);
            m_ck[s] = new QCheckBox(CTimeSect);
            m_ck[s]->setObjectName(QStringLiteral("m_ck") + k);
            gridLayout->addWidget(m_lbSect[s], s + 1, 0);
            gridLayout->addWidget(m_edbeg[s], s + 1, 1);
            gridLayout->addWidget(m_edend[s], s + 1, 2);
            gridLayout->addWidget(m_ck[s], s + 1, 3);
        }
        outer->addLayout(gridLayout);

        groupBox = new QGroupBox(CTimeSect);
        auto *days = new QGridLayout(groupBox);
        m_copyall_checkbox = ConfMake<QCheckBox>(groupBox, "m_copyall_checkbox");
        days->addWidget(m_copyall_checkbox, 0, 0);
        const char *const dayNames[kWeekDays] = {"m_ckSun", "m_skMon", "m_cktue", "m_ckwed",
                                                 "m_cksurs", "m_ckfr", "m_cksat"};
        for (int d = 0; d < kWeekDays; ++d) {
            m_days[d] = new QCheckBox(groupBox);
            m_days[d]->setObjectName(QLatin1String(dayNames[d]));
            days->addWidget(m_days[d], 1 + d / 4, d % 4);
        }
        outer->addWidget(groupBox);

        auto *buttons = new QHBoxLayout();
        buttons->addStretch(1);
        m_btnOK = ConfMake<CPictureButton>(CTimeSect, "m_btnOK");
        m_btnCancel = ConfMake<CPictureButton>(CTimeSect, "m_btnCancel");
        for (CPictureButton *button : {m_btnOK, m_btnCancel}) {
            button->setStyleSheet(QStringLiteral("QToolButton{ border:0px;}"));
            button->setMinimumSize(70, 25);
            button->setMaximumWidth(80);
            buttons->addWidget(button);
        }
        outer->addLayout(buttons);
    }
};

// The hidden side of CTimeSect: its title bar, form and state.
class CTimeSectImpl : public QObject {
public:
    explicit CTimeSectImpl(QDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

    // The library's title-bar frame on the dialog; returns the body's layout.
    QVBoxLayout *BuildFrame();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QDialog *m_dialog;
    Ui_CTimeSect m_ui;
    RQ_TSECT m_sections[kSectionsPerDay] = {};
    RQ_TSECT *m_week = nullptr;
    int m_day = -1;
    std::array<bool, kWeekDays> m_copyTo = {};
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
    connect(frame.closeButton, &QToolButton::clicked, dialog, [dialog] {
        dialog->setResult(QDialog::Rejected);
        dialog->hide();
    });
    m_dialog->installEventFilter(this);
    return frame.bodyLayout;
}

// The drag of the library's title dialogs; the dialog's own handlers run after.
bool CTimeSectImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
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

CTimeSect::CTimeSect(QWidget *parent) : QDialog(parent), m_impl(new wdconf::CTimeSectImpl(this))
{
    QVBoxLayout *contentLayout = m_impl->BuildFrame();

    auto *inner = new QDialog(contentLayout->parentWidget());
    inner->setWindowFlags(Qt::Widget);
    wdconf::Ui_CTimeSect &ui = m_impl->m_ui;
    ui.setupUi(inner);
    contentLayout->addWidget(inner);

    for (int s = 4; s < wdconf::kSectionsPerDay; ++s) {
        ui.m_lbSect[s]->hide();
        ui.m_edbeg[s]->hide();
        ui.m_edend[s]->hide();
        ui.m_ck[s]->hide();
    }
    m_impl->m_dayGroup = new QButtonGroup(this);
    m_impl->m_dayGroup->setExclusive(false);
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        m_impl->m_dayGroup->addButton(ui.m_days[d], d);

    wdconf::CGlobalConfData *skin = wdconf::CGlobalConfData::Instance();
    for (CPictureButton *button : {ui.m_btnOK, ui.m_btnCancel})
        skin->SetBtnPicState(button, QStringLiteral("Login_Operate_Btn"), QStringLiteral("PicSetting.Conf"));

    connect(ui.m_btnOK, &QToolButton::clicked, this, &CTimeSect::slot_onBtnOk);
    connect(ui.m_btnCancel, &QToolButton::clicked, this, &CTimeSect::slot_onBtnCancel);
    connect(ui.m_copyall_checkbox, &QCheckBox::clicked, this, &CTimeSect::slot_CheckAll);
    connect(m_impl->m_dayGroup, &QButtonGroup::buttonClicked, this, &CTimeSect::slot_buttonClicked);
    Translate();
}

// The impl is a child object: the dialog's children go with it.
CTimeSect::~CTimeSect() = default;

void CTimeSect::SetTimeSect(RQ_TSECT *day)
{
    std::memcpy(m_impl->m_sections, day, sizeof(m_impl->m_sections));
    wdconf::Ui_CTimeSect &ui = m_impl->m_ui;
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        RQ_TSECT &sect = m_impl->m_sections[s];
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
        ui.m_edbeg[s]->setTime(QTime(sect.beginHour, sect.beginMinute, sect.beginSecond));
        ui.m_edend[s]->setTime(QTime(sect.endHour, sect.endMinute, sect.endSecond));
        ui.m_ck[s]->setChecked(sect.enable != 0);
    }
}

void CTimeSect::SetWeekDay(RQ_TSECT *week, int day)
{
    m_impl->m_week = week;
    m_impl->m_day = day;
    if (day >= 0 && day < wdconf::kWeekDays) {
        QAbstractButton *box = m_impl->m_dayGroup->button(day);
        box->setChecked(true);
        box->setEnabled(false);
        m_impl->m_copyTo[day] = true;
    }
    EnableAllWeekDay(day);
}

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
    wdconf::Ui_CTimeSect &ui = m_impl->m_ui;
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        ui.m_lbSect[s]->setText(ConfTr(QStringLiteral("Config.Sect_%1").arg(s + 1)));
        ui.m_ck[s]->setText(ConfTr("Config.Enable"));
    }
    ui.m_lbStart->setText(ConfTr("Config.StartTime"));
    ui.m_lbStop->setText(ConfTr("Config.StopTime"));
    ui.m_copyall_checkbox->setText(ConfTr("Config.CopyAll"));
    static const char *const dayKeys[wdconf::kWeekDays] = {
        QT_TR_NOOP("Config.Sunday"),     QT_TR_NOOP("Config.Monday"),   QT_TR_NOOP("Config.Tuesday"),
        QT_TR_NOOP("Config.Wednessday"), QT_TR_NOOP("Config.Thursday"), QT_TR_NOOP("Config.Friday"),
        QT_TR_NOOP("Config.Satday")};
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        ui.m_days[d]->setText(ConfTr(dayKeys[d]));
    ui.m_btnOK->setText(ConfTr("OK"));
    ui.m_btnCancel->setText(ConfTr("Cancel"));
}

void CTimeSect::slot_onBtnOk()
{
    wdconf::Ui_CTimeSect &ui = m_impl->m_ui;
    RQ_TSECT edited[wdconf::kSectionsPerDay];
    std::memcpy(edited, m_impl->m_sections, sizeof(edited));
    for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
        RQ_TSECT &sect = edited[s];
        sect.enable = ui.m_ck[s]->isChecked() ? 1 : 0;
        if (sect.enable == 0)
            continue;
        const QTime begin = ui.m_edbeg[s]->time();
        const QTime end = ui.m_edend[s]->time();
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
    accept();
}

void CTimeSect::slot_onBtnCancel()
{
    reject();
}

void CTimeSect::slot_CheckAll()
{
    const bool checked = m_impl->m_ui.m_copyall_checkbox->isChecked();
    for (int d = 0; d < wdconf::kWeekDays; ++d) {
        if (d == m_impl->m_day)
            continue;
        m_impl->m_dayGroup->button(d)->setChecked(checked);
        m_impl->m_copyTo[d] = checked;
    }
    EnableAllWeekDay(m_impl->m_day);
}

void CTimeSect::slot_buttonClicked(QAbstractButton *button)
{
    const int day = m_impl->m_dayGroup->id(button);
    if (day < 0 || day >= wdconf::kWeekDays)
        return;
    m_impl->m_copyTo[day] = button->isChecked();
    bool all = true;
    for (bool flag : m_impl->m_copyTo)
        all = all && flag;
    m_impl->m_ui.m_copyall_checkbox->setChecked(button->isChecked() && all);
}
