#include "RecordManagerWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace wdconf {
namespace {

// Offsets of a section's fields within its RQ_TSECT.
constexpr int kSectBytes = 28;
constexpr int kSectFieldOffsets[4] = {4, 8, 16, 20}; // begin hour, begin minute, end hour, end minute
constexpr int kSectionsPerDayAll = 6;

} // namespace

void Ui_CRecordManagerWidget::setupUi(QWidget *owner)
{
    widget = ConfMake<QWidget>(owner, "widget");
    widget->setMaximumSize(450, 400);
    auto *column = new QVBoxLayout(widget);
    auto *top = new QGridLayout;
    const auto label = [](QWidget *parent, const char *name, const char *text = "") {
        return ConfNamed(new QLabel(QLatin1String(text), parent), name);
    };
    m_lbChannel = label(widget, "m_lbChannel");
    m_cmbChannel = ConfMake<QComboBox>(widget, "m_cmbChannel");
    m_lbReduance = label(widget, "m_lbReduance");
    m_ckReduance = ConfMake<QCheckBox>(widget, "m_ckReduance");
    m_lbLength = label(widget, "m_lbLength");
    m_spLength = ConfMake<QSpinBox>(widget, "m_spLength");
    m_spLength->setRange(0, 120);
    m_lbPrecord = label(widget, "m_lbPrecord");
    m_spPrecord = ConfMake<QSpinBox>(widget, "m_spPrecord");
    m_spPrecord->setRange(0, 30);
    m_lbRecordMode = label(widget, "m_lbRecordMode");
    m_rdSet = ConfMake<QRadioButton>(widget, "m_rdSet");
    m_rdAll = ConfMake<QRadioButton>(widget, "m_rdAll");
    m_rdClose = ConfMake<QRadioButton>(widget, "m_rdClose");
    top->addWidget(m_lbChannel, 0, 0);
    top->addWidget(m_cmbChannel, 0, 1, 1, 3);
    top->addWidget(m_lbReduance, 1, 0);
    top->addWidget(m_ckReduance, 1, 1);
    top->addWidget(m_lbLength, 2, 0);
    top->addWidget(m_spLength, 2, 1);
    top->addWidget(m_lbPrecord, 3, 0);
    top->addWidget(m_spPrecord, 3, 1);
    top->addWidget(m_lbRecordMode, 4, 0);
    top->addWidget(m_rdSet, 4, 1);
    top->addWidget(m_rdAll, 4, 2);
    top->addWidget(m_rdClose, 4, 3);
    column->addLayout(top);

    widget_2 = ConfMake<QWidget>(widget, "widget_2");
    auto *grid = new QGridLayout(widget_2);
    grid->setContentsMargins(0, 0, 0, 0);
    m_lbWeek = label(widget_2, "m_lbWeek");
    m_cmbWeek = ConfMake<QComboBox>(widget_2, "m_cmbWeek");
    grid->addWidget(m_lbWeek, 0, 0);
    grid->addWidget(m_cmbWeek, 0, 1, 1, 7);
    m_lbNormal = label(widget_2, "m_lbNormal");
    m_lbDetecet = label(widget_2, "m_lbDetecet");
    m_lbAlarm = label(widget_2, "m_lbAlarm");
    grid->addWidget(m_lbNormal, 1, 8);
    grid->addWidget(m_lbDetecet, 1, 9);
    grid->addWidget(m_lbAlarm, 1, 10);
    static const char *const timeNames[4] = {"m_lineHbe%1", "m_lineSbe%1", "m_lineHed%1", "m_lineSed%1"};
    int separator = 10;
    int dash = 18;
    for (int k = 0; k < kRecordShownSections; ++k) {
        const int row = 2 + k;
        m_lbTime[k] = label(widget_2, qPrintable(QStringLiteral("m_lbTime%1").arg(k + 1)));
        grid->addWidget(m_lbTime[k], row, 0);
        for (int f = 0; f < 4; ++f) {
            auto *edit = new QLineEdit(widget_2);
            edit->setObjectName(QString::fromLatin1(timeNames[f]).arg(k + 1));
            edit->setMaximumWidth(25);
            m_times[k][f] = edit;
        }
        grid->addWidget(m_times[k][0], row, 1);
        grid->addWidget(label(widget_2, qPrintable(QStringLiteral("label_%1").arg(separator++)), ":"), row, 2);
        grid->addWidget(m_times[k][1], row, 3);
        grid->addWidget(label(widget_2, qPrintable(QStringLiteral("label_%1").arg(dash++)), "--"), row, 4);
        grid->addWidget(m_times[k][2], row, 5);
        grid->addWidget(label(widget_2, qPrintable(QStringLiteral("label_%1").arg(separator++)), ":"), row, 6);
        grid->addWidget(m_times[k][3], row, 7);
        m_ckNormal[k] = new QCheckBox(widget_2);
        m_ckNormal[k]->setObjectName(QStringLiteral("m_ckNormal%1").arg(k + 1));
        m_ckdetecet[k] = new QCheckBox(widget_2);
        m_ckdetecet[k]->setObjectName(QStringLiteral("m_ckdetecet%1").arg(k + 1));
        m_ckdetecetAlarm[k] = new QCheckBox(widget_2);
        m_ckdetecetAlarm[k]->setObjectName(QStringLiteral("m_ckdetecetAlarm%1").arg(k + 1));
        grid->addWidget(m_ckNormal[k], row, 8);
        grid->addWidget(m_ckdetecet[k], row, 9);
        grid->addWidget(m_ckdetecetAlarm[k], row, 10);
    }
    column->addWidget(widget_2);

    auto *bottom = new QHBoxLayout;
    const auto tool = [this](const char *name) {
        auto *b = ConfMake<QToolButton>(widget, name);
        b->setMinimumSize(70, 25);
        return b;
    };
    m_btnCopy = tool("m_btnCopy");
    m_btnPaste = tool("m_btnPaste");
    m_btnSave = tool("m_btnSave");
    m_btnRefresh = tool("m_btnRefresh");
    bottom->addWidget(m_btnCopy);
    bottom->addWidget(m_btnPaste);
    bottom->addStretch(1);
    bottom->addWidget(m_btnSave);
    bottom->addWidget(m_btnRefresh);
    column->addLayout(bottom);
}

CRecordManagerWidget::CRecordManagerWidget(QWidget *parent) : CConfigureBase(parent)
{
    m_ui.setupUi(this);
}

CRecordManagerWidget::CRecordManagerWidget(QWidget *parent, int code) : CConfigureBase(parent)
{
    m_nCmd = code;
    m_ui.setupUi(this);
    m_records.assign(kRecordScheduleBytes, 0);
    InitUi();
    m_pParam = m_records.data();
    InitCtrl();
    UnInit();
}

int CRecordManagerWidget::Channels() const
{
    return std::clamp(g_configWidget ? g_configWidget->SummaryValue(0) : 0, 0, kRecordChannels);
}

unsigned char *CRecordManagerWidget::Entry()
{
    const int channel = (IsChannelAll() || m_nSelChannel < 0 || m_nSelChannel >= kRecordChannels) ? 0 : m_nSelChannel;
    return m_records.data() + channel * kRecordEntryBytes;
}

void CRecordManagerWidget::Translate()
{
    m_ui.m_lbChannel->setText(ConfTr("Config.Channel"));
    m_ui.m_lbReduance->setText(ConfTr("Config.Reduance"));
    m_ui.m_lbLength->setText(ConfTr("Config.Length(m)"));
    m_ui.m_lbPrecord->setText(ConfTr("Config.Precord(s)"));
    m_ui.m_lbRecordMode->setText(ConfTr("Config.Record Mode"));
    m_ui.m_rdSet->setText(ConfTr("Config.Configure"));
    m_ui.m_rdAll->setText(ConfTr("Config.All time"));
    m_ui.m_rdClose->setText(ConfTr("Config.Close"));
    m_ui.m_lbWeek->setText(ConfTr("Config.Week"));
    m_ui.m_lbNormal->setText(ConfTr("Config.Normal"));
    m_ui.m_lbDetecet->setText(ConfTr("Config.Detecet"));
    m_ui.m_lbAlarm->setText(ConfTr("Config.Alarm"));
    static const char *const sections[kRecordShownSections] = {"Config.Sect_1", "Config.Sect_2", "Config.Sect_3",
                                                                "Config.Sect_4"};
    for (int k = 0; k < kRecordShownSections; ++k)
        m_ui.m_lbTime[k]->setText(ConfTr(sections[k]));
    m_ui.m_btnCopy->setText(ConfTr("Config.Copy"));
    m_ui.m_btnPaste->setText(ConfTr("Config.Paste"));
    m_ui.m_btnSave->setText(ConfTr("Config.Save"));
    m_ui.m_btnRefresh->setText(ConfTr("Config.Refresh"));
}

void CRecordManagerWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.RecordCfg"));
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->addButton(m_ui.m_rdSet, 2);
    m_modeGroup->addButton(m_ui.m_rdAll, 1);
    m_modeGroup->addButton(m_ui.m_rdClose, 0);
    verticalLayout->addWidget(m_ui.widget);
    Translate();
    for (int k = 0; k < kRecordShownSections; ++k)
        for (int f = 0; f < 4; ++f)
            m_ui.m_times[k][f]->setValidator(new CIntValidator(0, f % 2 == 0 ? 24 : 59, m_ui.m_times[k][f]));

    const QSignalBlocker channelQuiet(m_ui.m_cmbChannel);
    const QSignalBlocker dayQuiet(m_ui.m_cmbWeek);
    m_ui.m_cmbChannel->clear();
    const int channels = Channels();
    for (int i = 0; i < channels; ++i)
        m_ui.m_cmbChannel->addItem(ConfTr("Channel") + QString::number(i + 1), i);
    m_ui.m_cmbChannel->addItem(ConfTr("Config.All"), ChannelCount());
    m_ui.m_cmbChannel->setCurrentIndex(0);
    m_nSelChannel = 0;
    m_ui.m_cmbWeek->clear();
    for (int d = 0; d < kRecordAllDays; ++d)
        m_ui.m_cmbWeek->addItem(CMultiLanguage::ConvertString(QStringLiteral("Config.week.%1").arg(d)), d);
    m_ui.m_cmbWeek->addItem(ConfTr("Config.week.All"), kRecordAllDays);
    m_day = QDate::currentDate().dayOfWeek() % 7; // Sunday is 7 to Qt, 0 here
    m_ui.m_cmbWeek->setCurrentIndex(m_day);
    m_ui.m_btnCopy->hide();
    m_ui.m_btnPaste->hide();

    connect(m_ui.m_cmbChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRecordManagerWidget::slot_ChangeChannel);
    connect(m_ui.m_cmbWeek, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRecordManagerWidget::slot_ChangeWeekDay);
    connect(m_ui.m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui.m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &CRecordManagerWidget::slot_ChangeRecordMode);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this] { m_heldMode = -1; });
}

void CRecordManagerWidget::InitCtrl()
{
    unsigned char *entry = Entry();
    AddCtrXType(ConfControlId(m_ui.m_ckReduance), XC_CHECKBOX, entry + kRecordRedundancy, XT_UINT8, nullptr,
                0);
    AddCtrXType(ConfControlId(m_ui.m_spLength), XC_SPINBOX, entry + kRecordLength, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_spPrecord), XC_SPINBOX, entry + kRecordPrerecord, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_modeGroup), XC_BUTTONGROUP, entry + kRecordMode, XT_INT32, nullptr, 0);
    InitSubCtrl();
}

void CRecordManagerWidget::InitSubCtrl()
{
    unsigned char *day = Entry() + kRecordWeek + Day() * kSectionsPerDayAll * kSectBytes;
    for (int k = 0; k < kRecordShownSections; ++k)
        for (int f = 0; f < 4; ++f)
            AddCtrXType(ConfControlId(m_ui.m_times[k][f]), XC_LINEEDIT,
                        day + k * kSectBytes + kSectFieldOffsets[f], XT_INT32, nullptr, 0);
}

void CRecordManagerWidget::slot_GetDevConfig()
{
    m_nLastResult = 0;
    const int channel = RequestChannel();
    const int result = FetchRecord(m_nCmd, channel, m_pInput, m_pParam);
    // The base's flags follow the channels below 32.
    for (int i = 0; i < kConfChannelFlags; ++i)
        m_channelLoaded[i] = EntryRead(m_nCmd, i) ? 1 : 0;
    if (result != 0) {
        ConfNotice(FailureKey(result, QT_TR_NOOP("Config.tip.Get param error!")));
        m_nLastResult = result;
    } else {
        m_bLoaded = true;
        UpdatePages();
    }
    emit sig_ActiveRightWnd(this);
}

bool CRecordManagerWidget::ShownTimesValid() const
{
    for (int k = 0; k < kRecordShownSections; ++k) {
        // A field may show any int the device sent: the sums are 64-bit.
        long long value[4];
        for (int f = 0; f < 4; ++f)
            value[f] = ConfAtoi(m_ui.m_times[k][f]->text().toLatin1());
        const long long begin = value[0] * 60 + value[1];
        const long long end = value[2] * 60 + value[3];
        if (begin > 24 * 60 || end > 24 * 60)
            return false;
        const bool kind = m_ui.m_ckNormal[k]->isChecked() || m_ui.m_ckdetecet[k]->isChecked() ||
                          m_ui.m_ckdetecetAlarm[k]->isChecked();
        if (kind && begin > end)
            return false;
    }
    return true;
}

void CRecordManagerWidget::slot_SetDevConfig()
{
    m_nLastResult = 0;
    const int channel = RequestChannel();
    if (!SaveAllowed(m_nCmd, channel)) {
        m_nLastResult = kConfResultNotRead;
        return;
    }
    if (!ShownTimesValid()) {
        ConfNotice(QT_TR_NOOP("Config.Record.InvalidSection"));
        return;
    }
    SetWndToParam();
    const int result = SaveRecord(m_nCmd, channel, m_pParam);
    ConfNotice(result < 0 ? FailureKey(result, QT_TR_NOOP("Error.SetConfigFail"))
                          : QT_TR_NOOP("Error.SaveSuccess"));
    m_nLastResult = result;
}

void CRecordManagerWidget::UpdatePages()
{
    SetParamToWnd();
}

bool CRecordManagerWidget::SetParamToWnd()
{
    const unsigned char *entry = Entry();
    const long long mode = static_cast<std::uint32_t>(ConfLoad<std::int32_t>(entry + kRecordMode));
    m_heldMode = mode <= 2 ? -1 : mode;
    CConfigureBase::SetParamToWnd();
    const unsigned char *kinds = entry + kRecordKinds + Day() * kSectionsPerDayAll * 4;
    for (int k = 0; k < kRecordShownSections; ++k) {
        const std::int32_t word = ConfLoad<std::int32_t>(kinds + 4 * k);
        m_ui.m_ckNormal[k]->setChecked(word & kRecordKindNormal);
        m_ui.m_ckdetecetAlarm[k]->setChecked(word & kRecordKindAlarm);
        m_ui.m_ckdetecet[k]->setChecked(word & kRecordKindMotion);
    }
    m_ui.widget_2->setEnabled(mode > 1);
    return true;
}

bool CRecordManagerWidget::SetWndToParam()
{
    unsigned char *entry = Entry();
    CConfigureBase::SetWndToParam();
    // A mode no button carries goes back as fetched, not as the button the
    // page showed before.
    if (m_heldMode >= 0) {
        const std::int32_t mode = static_cast<std::int32_t>(m_heldMode);
        std::memcpy(entry + kRecordMode, &mode, sizeof mode);
    }
    unsigned char *kinds = entry + kRecordKinds + Day() * kSectionsPerDayAll * 4;
    for (int k = 0; k < kRecordShownSections; ++k) {
        const std::int32_t word = (m_ui.m_ckNormal[k]->isChecked() ? kRecordKindNormal : 0) |
                                  (m_ui.m_ckdetecetAlarm[k]->isChecked() ? kRecordKindAlarm : 0) |
                                  (m_ui.m_ckdetecet[k]->isChecked() ? kRecordKindMotion : 0);
        std::memcpy(kinds + 4 * k, &word, sizeof word);
    }
    if (m_day == kRecordAllDays) {
        const int sectionBytes = kSectionsPerDayAll * kSectBytes;
        const int kindBytes = kSectionsPerDayAll * 4;
        for (int d = 1; d < kRecordAllDays; ++d) {
            std::memcpy(entry + kRecordWeek + d * sectionBytes, entry + kRecordWeek, static_cast<size_t>(sectionBytes));
            std::memcpy(entry + kRecordKinds + d * kindBytes, entry + kRecordKinds, static_cast<size_t>(kindBytes));
        }
    }
    if (IsChannelAll()) {
        for (int c = 1; c < Channels(); ++c)
            std::memcpy(m_records.data() + c * kRecordEntryBytes, m_records.data(), kRecordEntryBytes);
    }
    return true;
}

void CRecordManagerWidget::slot_ChangeRecordMode(int id)
{
    m_ui.widget_2->setEnabled(id > 1);
}

void CRecordManagerWidget::slot_ChangeChannel(int index)
{
    if (index < 0)
        return;
    m_nSelChannel = m_ui.m_cmbChannel->itemData(index).toInt();
    InitCtrl();
    // "All" shows channel 1 but saves every channel: it needs them all.
    if (EntryRead(m_nCmd, RequestChannel())) {
        SetParamToWnd();
        return;
    }
    slot_GetDevConfig();
    // A failed read shows the picked channel as held, not the previous one.
    if (LastResult() != 0)
        SetParamToWnd();
}

void CRecordManagerWidget::slot_ChangeWeekDay(int index)
{
    if (index < 0 || index > kRecordAllDays)
        return;
    m_day = index;
    InitSubCtrl();
    SetParamToWnd();
}

} // namespace wdconf
