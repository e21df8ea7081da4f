/*
 * Edits the recording schedule, one record holding an entry per channel, while the form shows a
 * single channel and day. Picking another channel or day rebinds the controls to the matching
 * bytes through InitCtrl or InitSubCtrl, and SetParamToWnd then fills them; a channel not yet read
 * is fetched first. Saving validates the shown times, takes the controls back with SetWndToParam
 * and sends the record. With "all" chosen, day 0 or channel 0 is what gets edited, and
 * SetWndToParam copies it over the other days or channels.
 */
#include "RecordManagerWidget.h"

#include "ui_RecordManagerWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "PageHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace wdconf {
namespace {

// Offsets of a section's fields within its RQ_TSECT.
constexpr int kSectBytes = 28;
// Even positions are hours and odd ones minutes, which the validators in InitUi rely on. The order
// must match the times array of each section row.
constexpr int kSectFieldOffsets[4] = {4, 8, 16, 20}; // begin hour, begin minute, end hour, end minute
// The record stores six sections a day although the form has rows for four. Day strides must use
// six: day 1 starts 6 * 28 = 168 bytes after day 0.
constexpr int kSectionsPerDayAll = 6;

} // namespace

// Gathers the numbered widgets into one row per section, so the other methods can loop over
// sections and fields. Each times list runs begin hour, begin minute, end hour, end minute, the
// order of kSectFieldOffsets.
void CRecordManagerWidget::SetUpForm()
{
    ConfSetUpForm(*m_ui, this);
    Ui_CRecordManagerWidget &f = *m_ui;
    m_sections = {{
        {f.m_lbTime1, {f.m_lineHbe1, f.m_lineSbe1, f.m_lineHed1, f.m_lineSed1}, f.m_ckNormal1, f.m_ckdetecet1,
         f.m_ckdetecetAlarm1},
        {f.m_lbTime2, {f.m_lineHbe2, f.m_lineSbe2, f.m_lineHed2, f.m_lineSed2}, f.m_ckNormal2, f.m_ckdetecet2,
         f.m_ckdetecetAlarm2},
        {f.m_lbTime3, {f.m_lineHbe3, f.m_lineSbe3, f.m_lineHed3, f.m_lineSed3}, f.m_ckNormal3, f.m_ckdetecet3,
         f.m_ckdetecetAlarm3},
        {f.m_lbTime4, {f.m_lineHbe4, f.m_lineSbe4, f.m_lineHed4, f.m_lineSed4}, f.m_ckNormal4, f.m_ckdetecet4,
         f.m_ckdetecetAlarm4},
    }};
}

CRecordManagerWidget::CRecordManagerWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CRecordManagerWidget>())
{
    SetUpForm();
}

CRecordManagerWidget::CRecordManagerWidget(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CRecordManagerWidget>())
{
    m_nCmd = code;
    // Has to come before InitUi, which walks m_sections for texts and validators. Likewise the
    // record is allocated before InitCtrl, which binds controls to addresses inside it.
    SetUpForm();
    m_records.assign(kRecordScheduleBytes, 0);
    InitUi();
    m_pParam = m_records.data();
    InitCtrl();
    UnInit();
}

CRecordManagerWidget::~CRecordManagerWidget() = default;

int CRecordManagerWidget::Channels() const
{
    // Gives 0 while there is no configuration window, and never more than kRecordChannels, so
    // loops up to this count stay within the channel limit.
    return std::clamp(g_configWidget ? g_configWidget->SummaryValue(0) : 0, 0, kRecordChannels);
}

// The entry being shown and edited. "All" and an out-of-range channel fall back to entry 0, the
// one SetWndToParam copies to the other channels.
unsigned char *CRecordManagerWidget::Entry()
{
    const int channel = (IsChannelAll() || m_nSelChannel < 0 || m_nSelChannel >= kRecordChannels) ? 0 : m_nSelChannel;
    return m_records.data() + channel * kRecordEntryBytes;
}

void CRecordManagerWidget::Translate()
{
    m_ui->m_lbChannel->setText(ConfTr("Config.Channel"));
    m_ui->m_lbReduance->setText(ConfTr("Config.Reduance"));
    m_ui->m_lbLength->setText(ConfTr("Config.Length(m)"));
    m_ui->m_lbPrecord->setText(ConfTr("Config.Precord(s)"));
    m_ui->m_lbRecordMode->setText(ConfTr("Config.Record Mode"));
    m_ui->m_rdSet->setText(ConfTr("Config.Configure"));
    m_ui->m_rdAll->setText(ConfTr("Config.All time"));
    m_ui->m_rdClose->setText(ConfTr("Config.Close"));
    m_ui->m_lbWeek->setText(ConfTr("Config.Week"));
    m_ui->m_lbNormal->setText(ConfTr("Config.Normal"));
    m_ui->m_lbDetecet->setText(ConfTr("Config.Detecet"));
    m_ui->m_lbAlarm->setText(ConfTr("Config.Alarm"));
    static const char *const sections[kRecordShownSections] = {
        QT_TR_NOOP("Config.Sect_1"), QT_TR_NOOP("Config.Sect_2"), QT_TR_NOOP("Config.Sect_3"),
        QT_TR_NOOP("Config.Sect_4")};
    for (int k = 0; k < kRecordShownSections; ++k)
        m_sections[k].name->setText(ConfTr(sections[k]));
    m_ui->m_btnCopy->setText(ConfTr("Config.Copy"));
    m_ui->m_btnPaste->setText(ConfTr("Config.Paste"));
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
}

void CRecordManagerWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.RecordCfg"));
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->addButton(m_ui->m_rdSet, 2);
    m_modeGroup->addButton(m_ui->m_rdAll, 1);
    m_modeGroup->addButton(m_ui->m_rdClose, 0);
    verticalLayout->addWidget(m_ui->widget);
    Translate();
    // Hours accept 0 to 24 so that a section can end at 24:00; minutes accept 0 to 59. The
    // validators look at one field at a time, so 24:30 gets past them and is caught by
    // ShownTimesValid. Each validator is owned by its line edit.
    for (const SectionRow &section : m_sections)
        for (int f = 0; f < 4; ++f)
            section.times[f]->setValidator(new CIntValidator(0, f % 2 == 0 ? 24 : 59, section.times[f]));

    // Both combos stay silent until the function returns, so filling them starts no channel or day
    // change.
    const QSignalBlocker channelQuiet(m_ui->m_cmbChannel);
    const QSignalBlocker dayQuiet(m_ui->m_cmbWeek);
    m_ui->m_cmbChannel->clear();
    const int channels = Channels();
    for (int i = 0; i < channels; ++i)
        m_ui->m_cmbChannel->addItem(ConfTr("Channel") + QString::number(i + 1), i);
    // The data of this last item is the channel count instead of a channel index;
    // slot_ChangeChannel stores it in m_nSelChannel like the others.
    m_ui->m_cmbChannel->addItem(ConfTr("Config.All"), ChannelCount());
    m_ui->m_cmbChannel->setCurrentIndex(0);
    m_nSelChannel = 0;
    m_ui->m_cmbWeek->clear();
    for (int d = 0; d < kRecordAllDays; ++d)
        m_ui->m_cmbWeek->addItem(ConfTr(QStringLiteral("Config.week.%1").arg(d)), d);
    m_ui->m_cmbWeek->addItem(ConfTr("Config.week.All"), kRecordAllDays);
    m_day = QDate::currentDate().dayOfWeek() % 7; // Sunday is 7 to Qt, 0 here
    m_ui->m_cmbWeek->setCurrentIndex(m_day);
    m_ui->m_btnCopy->hide();
    m_ui->m_btnPaste->hide();

    connect(m_ui->m_cmbChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRecordManagerWidget::slot_ChangeChannel);
    connect(m_ui->m_cmbWeek, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CRecordManagerWidget::slot_ChangeWeekDay);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &CRecordManagerWidget::slot_ChangeRecordMode);
    // A click means the operator has chosen a mode, so the held one is dropped and the next save
    // stores the clicked button's. Buttons checked through setChecked do not emit idClicked and
    // leave the held mode alone.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this] { m_heldMode = -1; });
}

void CRecordManagerWidget::InitCtrl()
{
    // The bindings take raw addresses in the current entry, so this must run again whenever
    // m_nSelChannel changes.
    unsigned char *entry = Entry();
    AddCtrXType(ConfControlId(m_ui->m_ckReduance), XC_CHECKBOX, entry + kRecordRedundancy, XT_UINT8, nullptr,
                0);
    AddCtrXType(ConfControlId(m_ui->m_spLength), XC_SPINBOX, entry + kRecordLength, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_spPrecord), XC_SPINBOX, entry + kRecordPrerecord, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_modeGroup), XC_BUTTONGROUP, entry + kRecordMode, XT_INT32, nullptr, 0);
    InitSubCtrl();
}

void CRecordManagerWidget::InitSubCtrl()
{
    // For day 2 the sections start 2 * 6 * 28 = 336 bytes into the week table; the end hour of the
    // second section is then at 336 + 28 + 16 = 380.
    unsigned char *day = Entry() + kRecordWeek + Day() * kSectionsPerDayAll * kSectBytes;
    for (int k = 0; k < kRecordShownSections; ++k)
        for (int f = 0; f < 4; ++f)
            AddCtrXType(ConfControlId(m_sections[k].times[f]), XC_LINEEDIT,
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
    // Emitted after a failed read as well as a successful one.
    emit sig_ActiveRightWnd(this);
}

// Compares times as minutes since midnight: 24:00 is 1440 and passes, 24:01 is 1441 and fails.
bool CRecordManagerWidget::ShownTimesValid() const
{
    for (int k = 0; k < kRecordShownSections; ++k) {
        // A field may show any int the device sent: the sums are 64-bit.
        long long value[4];
        for (int f = 0; f < 4; ++f)
            value[f] = ConfAtoi(m_sections[k].times[f]->text().toLatin1());
        const long long begin = value[0] * 60 + value[1];
        const long long end = value[2] * 60 + value[3];
        if (begin > 24 * 60 || end > 24 * 60)
            return false;
        const bool kind = m_sections[k].normal->isChecked() || m_sections[k].motion->isChecked() ||
                          m_sections[k].alarm->isChecked();
        // The order of begin and end matters only for a section with at least one kind ticked; an
        // unused one may hold them reversed. Equal times are accepted.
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
    // Checked before SetWndToParam, so refused times do not reach the record.
    if (!ShownTimesValid()) {
        ConfNotice(QT_TR_NOOP("Config.Record.InvalidSection"));
        return;
    }
    SetWndToParam();
    const int result = SaveRecord(m_nCmd, channel, m_pParam);
    // Only a negative result is a failed save, whereas slot_GetDevConfig treats any nonzero result
    // as a failed read.
    ConfNotice(result < 0 ? FailureKey(result, QT_TR_NOOP("Error.SetConfigFail"))
                          : QT_TR_NOOP("Error.SaveSuccess"));
    m_nLastResult = result;
}

bool CRecordManagerWidget::SetParamToWnd()
{
    const unsigned char *entry = Entry();
    // Read as unsigned so that a stored -1 becomes 4294967295 and is not mistaken for the -1 that
    // means no mode is held. Modes 0 to 2 have buttons and need no holding.
    const long long mode = static_cast<std::uint32_t>(ConfLoad<std::int32_t>(entry + kRecordMode));
    m_heldMode = mode <= 2 ? -1 : mode;
    CConfigureBase::SetParamToWnd();
    // The kinds are bits of one 4-byte word per section, so they are not bound like the other
    // fields and are unpacked here. Day 1 starts 6 * 4 = 24 bytes into the table.
    const unsigned char *kinds = entry + kRecordKinds + Day() * kSectionsPerDayAll * 4;
    for (int k = 0; k < kRecordShownSections; ++k) {
        const std::int32_t word = ConfLoad<std::int32_t>(kinds + 4 * k);
        m_sections[k].normal->setChecked(word & kRecordKindNormal);
        m_sections[k].alarm->setChecked(word & kRecordKindAlarm);
        m_sections[k].motion->setChecked(word & kRecordKindMotion);
    }
    // The section area is usable for mode 2 and for held modes above it, but not for 0 (closed) or
    // 1 (all time). It is set here because filling the buttons does not run slot_ChangeRecordMode.
    m_ui->widget_2->setEnabled(mode > 1);
    return true;
}

bool CRecordManagerWidget::SetWndToParam()
{
    unsigned char *entry = Entry();
    // Runs first because it writes the checked button's mode, which the held mode below must be
    // able to replace.
    CConfigureBase::SetWndToParam();
    // A mode no button carries goes back as fetched, not as the button the
    // page showed before.
    if (m_heldMode >= 0) {
        const std::int32_t mode = static_cast<std::int32_t>(m_heldMode);
        std::memcpy(entry + kRecordMode, &mode, sizeof mode);
    }
    unsigned char *kinds = entry + kRecordKinds + Day() * kSectionsPerDayAll * 4;
    for (int k = 0; k < kRecordShownSections; ++k) {
        const std::int32_t word = (m_sections[k].normal->isChecked() ? kRecordKindNormal : 0) |
                                  (m_sections[k].alarm->isChecked() ? kRecordKindAlarm : 0) |
                                  (m_sections[k].motion->isChecked() ? kRecordKindMotion : 0);
        std::memcpy(kinds + 4 * k, &word, sizeof word);
    }
    // Day 0 holds the edited values here. Whole days are copied, 168 bytes of times and 24 of
    // kinds, so the two sections without a row on the form are spread as well.
    if (m_day == kRecordAllDays) {
        const int sectionBytes = kSectionsPerDayAll * kSectBytes;
        const int kindBytes = kSectionsPerDayAll * 4;
        for (int d = 1; d < kRecordAllDays; ++d) {
            std::memcpy(entry + kRecordWeek + d * sectionBytes, entry + kRecordWeek, static_cast<size_t>(sectionBytes));
            std::memcpy(entry + kRecordKinds + d * kindBytes, entry + kRecordKinds, static_cast<size_t>(kindBytes));
        }
    }
    // Comes after the day copy so that the other channels receive the finished week. The whole
    // entry is copied, including length, prerecord, redundancy and mode.
    if (IsChannelAll()) {
        for (int c = 1; c < Channels(); ++c)
            std::memcpy(m_records.data() + c * kRecordEntryBytes, m_records.data(), kRecordEntryBytes);
    }
    return true;
}

void CRecordManagerWidget::slot_ChangeRecordMode(int id)
{
    m_ui->widget_2->setEnabled(id > 1);
}

void CRecordManagerWidget::slot_ChangeChannel(int index)
{
    // An emptied combo reports -1, which has no item data to use.
    if (index < 0)
        return;
    m_nSelChannel = m_ui->m_cmbChannel->itemData(index).toInt();
    // Rebinds to the new channel's entry before anything is shown; otherwise SetParamToWnd would
    // fill the bound controls from the previous channel.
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

// Needs no fetch, since the channel's entry already holds the whole week. The time fields are
// rebound to the new day before SetParamToWnd fills them.
void CRecordManagerWidget::slot_ChangeWeekDay(int index)
{
    if (index < 0 || index > kRecordAllDays)
        return;
    m_day = index;
    InitSubCtrl();
    SetParamToWnd();
}

} // namespace wdconf
