/*
 * Carries a page's record between the host callbacks, the page's buffer and its bound controls. A
 * fetch goes through FetchRecord into the buffer, and on success UpdatePages copies the bound
 * fields to the controls; a save runs the other way, from SetWndToParam to SaveRecord. Both paths
 * share m_reads, which holds per command code what has been read, and a save without a matching
 * mark is refused before the host is called. Controls are identified by their address held in a
 * long, and bindings must be added before a fetch can fill them.
 */
#include "ConfigureBase.h"

#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "Utf8LimitValidator.h"

#include <Configure.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace wdconf {
namespace {

// The cast goes through QObject, so the long must hold the address of the QObject itself. A zero
// or a live object of another class gives null, but a deleted control cannot be told apart: its
// binding has to be removed before anything uses it again.
template <typename T>
T *BoundControl(long control)
{
    return control ? qobject_cast<T *>(reinterpret_cast<QObject *>(control)) : nullptr;
}

} // namespace

CConfigureBase::CConfigureBase(QWidget *parent) : QWidget(parent)
{
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(2);
    verticalLayout->setContentsMargins(1, 0, 1, 0);
    verticalLayout->setAlignment(Qt::AlignTop);
    m_titleWidget = new QLabel(this);
    m_titleWidget->setContentsMargins(6, 0, 0, 0);
    m_titleWidget->setFixedHeight(25);
    m_titleWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleWidget->setStyleSheet(CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"),
                                                                              QStringLiteral("OEMStyle.conf")));
    verticalLayout->addWidget(m_titleWidget);
    // The connection is tried only here, so a page needs the window to exist when it is
    // constructed if its signal is to bring it into view.
    if (g_configWidget)
        connect(this, &CConfigureBase::sig_ActiveRightWnd, g_configWidget, &ConfigureWidget::slot_ActiveRightWnd);
}

CConfigureBase::~CConfigureBase()
{
    // The map owns its binding entries; the controls they refer to are not touched.
    DelAllCtrXType();
}

// The command code picks the count. With 8 channels of which 2 are digital, code 50 gives 6 and
// code 42 gives 8, while code 61 takes a different summary value altogether. Without a window the
// count is 0.
int CConfigureBase::ChannelCount() const
{
    if (!g_configWidget)
        return 0;
    switch (m_nCmd) {
    case 43:
    case 44:
    case 50:
        return LocalChannels();
    case 61:
        return g_configWidget->SummaryValue(1);
    default:
        return g_configWidget->SummaryValue(0);
    }
}

bool CConfigureBase::IsChannelAll() const
{
    // Channels are numbered from 0, so the count itself is one past the last: with 4 channels, 0
    // to 3 are single channels and 4 means all. An unset selection of -1 is not "all" here, though
    // RequestChannel answers -1 for both.
    return m_nSelChannel == ChannelCount();
}

int CConfigureBase::RequestChannel() const
{
    return (IsChannelAll() || m_nSelChannel < 0) ? -1 : m_nSelChannel;
}

bool CConfigureBase::IsOneChannelSel(const unsigned char *flags)
{
    // Scans the full flag array whatever the device's channel count, so flags must point to
    // kConfChannelFlags bytes; null gives false.
    return flags && std::any_of(flags, flags + kConfChannelFlags, [](unsigned char f) { return f != 0; });
}

bool CConfigureBase::IsAllChannelSel(const unsigned char *flags, int n)
{
    // With no channels the answer is true, even for null flags.
    if (n <= 0)
        return true;
    // Keeps the scan inside the flag array when the device reports more channels than there are
    // flags.
    n = std::min(n, kConfChannelFlags);
    return flags && std::all_of(flags, flags + n, [](unsigned char f) { return f != 0; });
}

void CConfigureBase::slot_GetDevConfig(int nType)
{
    m_nLastResult = 0;
    if (nType == 1 || (nType == 0 && !m_bLoaded)) {
        // The loaded flags are dropped before the call, so a failed read leaves the channel
        // unmarked instead of keeping the mark of an earlier success.
        const int channel = RequestChannel();
        if (channel < 0)
            std::memset(m_channelLoaded, 0, sizeof m_channelLoaded);
        else if (channel < kConfChannelFlags)
            m_channelLoaded[channel] = 0;
        const int result = FetchRecord(m_nCmd, channel, m_pInput, m_pParam, m_nLength);
        if (result != 0) {
            ConfNotice(FailureKey(result, QT_TR_NOOP("Config.tip.Get param error!")));
            m_nLastResult = result;
        } else {
            m_bLoaded = true;
            // A read of -1 marks as many channels as the summary reports, up to the size of the
            // flag array; a channel index beyond the array gets no flag.
            if (channel < 0) {
                const int all = std::min(g_configWidget ? g_configWidget->SummaryValue(0) : 0, kConfChannelFlags);
                for (int i = 0; i < all; ++i)
                    m_channelLoaded[i] = 1;
            } else if (channel < kConfChannelFlags) {
                m_channelLoaded[channel] = 1;
            }
            m_nLastResult = 0;
            // Runs only after a success, so a failed read leaves the controls showing what they
            // had.
            UpdatePages();
        }
    }
    // Emitted after a failed or skipped read too, because this signal is what brings the page into
    // view.
    emit sig_ActiveRightWnd(this);
}

void CConfigureBase::slot_GetDevConfig()
{
    m_nLastResult = 0;
    // A virtual call, so a page that overrides only the int form also gets its version run by the
    // window's plain call.
    slot_GetDevConfig(1);
}

void CConfigureBase::slot_SetDevConfig()
{
    m_nLastResult = 0;
    // Taken once, so the check and the send use the same entry even if reading the controls
    // changes the selection.
    const int channel = RequestChannel();
    // Checked before the controls are read: a page may tell the operator
    // things on the way (a reboot to come) that do not hold for a save that
    // never happens.
    if (!SaveAllowed(m_nCmd, channel)) {
        m_nLastResult = kConfResultNotRead;
        return;
    }
    SetWndToParam();
    const int result = SaveRecord(m_nCmd, channel, m_pParam, m_nLength);
    // SaveAllowed has already told the operator about a refusal, so no second notice follows.
    if (result == kConfResultNotRead) {
        m_nLastResult = result;
        return;
    }
    // Only a negative result is a failed save, unlike a fetch, where any nonzero result is a
    // failure.
    ConfNotice(result < 0 ? FailureKey(result, QT_TR_NOOP("Error.SetConfigFail")) : QT_TR_NOOP("Error.SaveSuccess"));
    m_nLastResult = result;
}

int CConfigureBase::FetchRecord(long code, int channel, void *input, void *output, unsigned long length,
                                OnFailure onFailure)
{
    const int result = ConfigureWidget::HostGet(code, channel, input, output, length);
    // The first use of a code creates an empty state here, which counts as nothing read.
    ReadState &state = m_reads[code];
    if (result != 0) {
        // The entry's refresh failed: it may not go back, and neither may
        // the whole record it is part of.
        if (onFailure == OnFailure::Forget) {
            // After a successful read of -1, a failed read of channel 3 clears the whole mark and
            // entry 3 only: channel 2 may still be saved, but neither channel 3 nor -1.
            state.whole = false;
            if (channel < 0)
                state.entries.reset();
            else if (channel < kConfReadEntries)
                state.entries.reset(static_cast<size_t>(channel));
        }
        return result;
    }
    if (channel < 0) {
        // One read of -1 allows later saves of the whole record and of each single channel.
        state.whole = true;
        state.entries.set();
    } else if (channel < kConfReadEntries) {
        // Single reads never set the whole mark, so saving -1 needs a read of -1 even when the
        // channels were read one by one.
        state.entries.set(static_cast<size_t>(channel));
    }
    return 0;
}

bool CConfigureBase::EntryRead(long code, int channel) const
{
    const auto it = m_reads.find(code);
    if (it == m_reads.end())
        return false;
    if (channel < 0)
        return it->second.whole;
    // The range check must come first, since bitset::test throws for an index past its end. A
    // channel of kConfReadEntries or more thus counts as unread and cannot be saved.
    return channel < kConfReadEntries && it->second.entries.test(static_cast<size_t>(channel));
}

QString CConfigureBase::EntryName(long, int channel) const
{
    if (channel < 0)
        return m_titleWidget->text();
    // Operators count from 1, so channel index 2 is named with the number 3.
    return ConfTr("Channel") + QString::number(channel + 1);
}

bool CConfigureBase::SaveAllowed(long code, int channel, long readCode)
{
    // A negative readCode means the record is checked under the code it is sent with.
    const long source = readCode < 0 ? code : readCode;
    if (EntryRead(source, channel))
        return true;
    ConfMessage(ConfTr("Config.tip.%1 was not read, nothing was sent")
                    .arg(EntryName(source, channel)));
    return false;
}

int CConfigureBase::SaveRecord(long code, int channel, void *record, unsigned long length, long readCode)
{
    if (!SaveAllowed(code, channel, readCode))
        return kConfResultNotRead;
    // Without a host callback the result is -1, which slot_SetDevConfig reports as a failed save.
    return ConfigureWidget::m_FSetParam
               ? ConfigureWidget::m_FSetParam(code, channel, record, ConfigureWidget::m_userParam, length)
               : -1;
}

int CConfigureBase::SendCommand(long code, void *record)
{
    // This path skips the read check that SaveRecord makes, so it lets through no code other than
    // the log's.
    if (code != CFG_DEVICE_LOG)
        return -1;
    return ConfigureWidget::m_FSetParam
               ? ConfigureWidget::m_FSetParam(code, -1, record, ConfigureWidget::m_userParam, 0)
               : -1;
}

void CConfigureBase::ForgetReads()
{
    m_reads.clear();
}

const char *CConfigureBase::FailureKey(int result, const char *failKey)
{
    return result == CONFIGURE_RESULT_BUSY ? QT_TR_NOOP("Config.tip.The device is busy, try again") : failKey;
}

void CConfigureBase::UpdatePages()
{
    // SetParamToWnd is virtual as well, so a page can change how fields are shown without
    // overriding this step.
    SetParamToWnd();
}

void CConfigureBase::InitUi()
{
    setStyleSheet(CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/main_toolBtn"),
                                                               QStringLiteral("OEMStyle.conf")));
    std::memset(m_channelLoaded, 0, sizeof m_channelLoaded);
}

void CConfigureBase::UnInit()
{
    std::memset(m_channelLoaded, 0, sizeof m_channelLoaded);
    // Bindings and the record buffer stay, but with the marks gone a save is refused until a new
    // read succeeds.
    ForgetReads();
}

void CConfigureBase::SetWndTitle(const QString &title)
{
    m_titleWidget->setText(title);
}

void CConfigureBase::InitFormPage(const char *titleKey, QWidget *form)
{
    // Called by its qualified name: a virtual call from a page's own InitUi would come back to
    // that page and never end.
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr(titleKey));
    if (verticalLayout->indexOf(form) < 0)
        verticalLayout->addWidget(form);
    Translate();
}

int CConfigureBase::LocalChannels()
{
    // 16 channels with 4 digital ones give 12. The difference is not held at 0; for a negative
    // count AddChannelItems adds nothing.
    return g_configWidget ? g_configWidget->SummaryValue(0) - g_configWidget->SummaryValue(4) : 0;
}

void CConfigureBase::AddChannelItems(QComboBox *list, int count, bool all)
{
    const QString channel = ConfTr("Channel");
    // Texts count from 1 and data from 0. For a count of 4 the data run from 0 to 3 and the "All"
    // entry gets 4, the value IsChannelAll compares with ChannelCount.
    for (int i = 0; i < count; ++i)
        list->addItem(QStringLiteral("%1%2").arg(channel).arg(i + 1), i);
    if (all && count > 0)
        list->addItem(ConfTr("Config.All"), count);
}

void CConfigureBase::GetLocalChannelConfig(int nType, bool hasChannels)
{
    if (hasChannels) {
        // The qualified name lets an override of slot_GetDevConfig call this helper without being
        // entered again.
        CConfigureBase::slot_GetDevConfig(nType);
        return;
    }
    // The same test as in the base read, so the notice appears only where a read would have been
    // made and not when the page is merely shown.
    if (nType == 1 || (nType == 0 && !m_bLoaded))
        ConfNotice(QT_TR_NOOP("Config.tip.No local channel"));
    emit sig_ActiveRightWnd(this);
}

bool CConfigureBase::LocalSaveAllowed(bool hasChannels)
{
    if (!hasChannels) {
        ConfNotice(QT_TR_NOOP("Config.tip.No local channel"));
        return false;
    }
    return SaveAllowed(m_nCmd, RequestChannel());
}

bool CConfigureBase::AddCtrXType(long control, int kind, void *field, int type, int length, void *further,
                                 int reserved, void *defaults, int defaultCount)
{
    // Binding a control again replaces its entry; without this the assignment below would lose the
    // old one undeleted.
    DelCtrXType(control);
    auto *entry = new _SAutoSetValue;
    entry->nCtrlType = kind;
    entry->nReserved = reserved;
    // QByteArray copies the bytes, so the caller's defaults need not outlive this call.
    if (defaults && defaultCount > 0)
        entry->defaultBytes = QByteArray(static_cast<const char *>(defaults), defaultCount);
    entry->value = CXType(field, type, length, further);
    m_mapCtrl[control] = entry;
    // An edit bound to a text field takes what the field holds, so that what
    // is typed is what is stored; an edit checked by a validator of its own
    // keeps it.
    if (kind == XC_LINEEDIT && entry->value.IsText() && length > 0)
        if (auto *edit = BoundControl<QLineEdit>(control))
            if (!edit->validator() || qobject_cast<const wdkit::CUtf8LimitValidator *>(edit->validator()))
                ConfLimitToField(edit, length, ConfTextEnd::MayFill);
    return true;
}

bool CConfigureBase::AddCtrXType(long control, int kind, void *field, int type, void *defaults, int defaultCount)
{
    // The length passed is 0, so a text edit bound through this form gets no input limit.
    return AddCtrXType(control, kind, field, type, 0, nullptr, 0, defaults, defaultCount);
}

void CConfigureBase::DelCtrXType(long control)
{
    const auto it = m_mapCtrl.find(control);
    if (it == m_mapCtrl.end())
        return;
    delete it->second;
    m_mapCtrl.erase(it);
}

void CConfigureBase::DelAllCtrXType()
{
    for (auto &entry : m_mapCtrl)
        delete entry.second;
    // The map must be emptied after the deletes, since the destructor calls this again and would
    // otherwise free the same entries twice.
    m_mapCtrl.clear();
}

const _SAutoSetValue *CConfigureBase::Binding(long control) const
{
    const auto it = m_mapCtrl.find(control);
    // The entry still belongs to the map; the pointer ends when the control is bound anew or
    // unbound.
    return it == m_mapCtrl.end() ? nullptr : it->second;
}

bool CConfigureBase::SetParamToWnd()
{
    // The map is ordered by control address, not by the order of binding, so no control may depend
    // on another having been filled first. A failing entry does not stop the rest.
    for (auto &entry : m_mapCtrl)
        SetValue(entry.first, entry.second);
    return true;
}

bool CConfigureBase::SetWndToParam()
{
    // Fields are written in address order too, so two controls bound to the same field would leave
    // the value of whichever comes last.
    for (auto &entry : m_mapCtrl)
        GetValue(entry.first, entry.second);
    return true;
}

bool CConfigureBase::SetWndToParam(long control)
{
    const auto it = m_mapCtrl.find(control);
    return it != m_mapCtrl.end() && GetValue(it->first, it->second);
}

// The answer tells only whether the kind is known: a control that is missing or of the wrong class
// is skipped and still gives true.
bool CConfigureBase::SetValue(long control, _SAutoSetValue *entry)
{
    if (!entry)
        return false;
    const CXType &value = entry->value;
    switch (entry->nCtrlType) {
    case XC_LINEEDIT:
        if (auto *edit = BoundControl<QLineEdit>(control))
            edit->setText(value.ToString());
        return true;
    case XC_CHECKBOX:
        if (auto *box = BoundControl<QCheckBox>(control))
            box->setChecked(value.ToInt() != 0);
        return true;
    case XC_COMBO_DATA:
        // The sign is widened before the value turns unsigned, and SetComBoxSelect converts it
        // back, so a field of -1 still finds the item whose data is -1.
        if (control)
            SetComBoxSelect(control, static_cast<unsigned long>(static_cast<long long>(value.ToInt())));
        return true;
    case XC_SPINBOX:
        // QSpinBox holds a value to its range: a field of 300 in a box ending at 255 shows 255,
        // and the next save stores 255. The range has to cover what the device may report.
        if (auto *spin = BoundControl<QSpinBox>(control))
            spin->setValue(value.ToInt());
        return true;
    case XC_COMBO_TEXT:
        if (control)
            SetComBoxSelect(control, value.ToString());
        return true;
    case XC_BUTTON:
        if (auto *button = BoundControl<QAbstractButton>(control))
            button->setChecked(value.ToInt() != 0);
        return true;
    case XC_BUTTONGROUP:
        if (control)
            SetButtonGroup(control, value.ToInt());
        return true;
    default:
        return false;
    }
}

// The getters' fallback values are stored like any other: a combo box with nothing selected, or a
// group with no button checked, writes -1 into its field.
bool CConfigureBase::GetValue(long control, _SAutoSetValue *entry)
{
    if (!entry)
        return false;
    CXType &value = entry->value;
    switch (entry->nCtrlType) {
    case XC_LINEEDIT:
        value.SetValue(GetEditValue(control));
        return true;
    case XC_CHECKBOX:
        value.SetValue(GetCheckBox(control) ? 1 : 0);
        return true;
    case XC_COMBO_DATA:
        // Item data are 64 bits wide but are stored through an int, so the data of a bound combo
        // box must fit one.
        value.SetValue(static_cast<int>(GetComBoxItemData(control)));
        return true;
    case XC_SPINBOX:
        value.SetValue(GetSpinBoxData(control));
        return true;
    case XC_COMBO_TEXT:
        value.SetValue(GetComboxString(control));
        return true;
    case XC_BUTTON:
        value.SetValue(GetPushBtnCheck(control) ? 1 : 0);
        return true;
    case XC_BUTTONGROUP:
        value.SetValue(GetButtonGroupSelID(control));
        return true;
    default:
        return false;
    }
}

bool CConfigureBase::InitComBox(long control, QStringList texts, int, int current, unsigned long const *data)
{
    auto *combo = BoundControl<QComboBox>(control);
    if (!combo)
        return false;
    // Items are appended, so a list that is filled again needs RemoveAll first. When data is given
    // it must hold one value for each text.
    for (int i = 0; i < texts.size(); ++i) {
        if (data)
            combo->addItem(texts.at(i), QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data[i])));
        else
            combo->addItem(texts.at(i));
    }
    combo->setCurrentIndex(current);
    return true;
}

bool CConfigureBase::RemoveAll(long control)
{
    auto *combo = BoundControl<QComboBox>(control);
    if (!combo)
        return false;
    combo->clear();
    return true;
}

bool CConfigureBase::SetComBoxSelect(long control, unsigned long data)
{
    auto *combo = BoundControl<QComboBox>(control);
    if (!combo)
        return false;
    // Undoes the unsigned conversion of the argument, so that negative data compare as negative.
    const qlonglong wanted = static_cast<qlonglong>(static_cast<long>(data));
    // The first match wins, and an item without data reads as 0, so asking for 0 selects the first
    // such item. With no match the selection stays.
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant item = combo->itemData(i);
        if (item.toLongLong() == wanted) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool CConfigureBase::SetComBoxSelect(long control, QString text)
{
    auto *combo = BoundControl<QComboBox>(control);
    if (!combo)
        return false;
    // A text that differs only in case is no match, and the current selection is then kept.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

long long CConfigureBase::GetComBoxItemData(long control)
{
    auto *combo = BoundControl<QComboBox>(control);
    if (!combo || combo->currentIndex() < 0)
        return -1;
    // An item added without data gives 0, while -1 above stands for no selection; data of -1 would
    // look the same to a caller.
    return combo->currentData().toLongLong();
}

QString CConfigureBase::GetComboxString(long control)
{
    auto *combo = BoundControl<QComboBox>(control);
    return combo ? combo->currentText() : QString();
}

bool CConfigureBase::SetEditVale(long control, QString const &text)
{
    auto *edit = BoundControl<QLineEdit>(control);
    if (!edit)
        return false;
    edit->setText(text);
    return true;
}

QString CConfigureBase::GetEditValue(long control)
{
    auto *edit = BoundControl<QLineEdit>(control);
    return edit ? edit->text() : QString();
}

bool CConfigureBase::SetSpinBoxData(long control, int value)
{
    auto *spin = BoundControl<QSpinBox>(control);
    if (!spin)
        return false;
    spin->setValue(value);
    return true;
}

int CConfigureBase::GetSpinBoxData(long control)
{
    auto *spin = BoundControl<QSpinBox>(control);
    // The -1 for a missing control cannot be told from a box that really holds -1.
    return spin ? spin->value() : -1;
}

bool CConfigureBase::SetCheckBox(long control, bool checked)
{
    auto *box = BoundControl<QCheckBox>(control);
    if (!box)
        return false;
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool CConfigureBase::GetCheckBox(long control)
{
    auto *box = BoundControl<QCheckBox>(control);
    // A partly checked box counts as unchecked.
    return box && box->checkState() == Qt::Checked;
}

bool CConfigureBase::SetPushBtnCheck(long control, bool checked)
{
    auto *button = BoundControl<QAbstractButton>(control);
    if (!button)
        return false;
    button->setChecked(checked);
    return true;
}

bool CConfigureBase::GetPushBtnCheck(long control)
{
    auto *button = BoundControl<QAbstractButton>(control);
    return button && button->isChecked();
}

bool CConfigureBase::SetButtonGroup(long control, int id)
{
    auto *group = BoundControl<QButtonGroup>(control);
    if (!group)
        return false;
    // An id the group does not have leaves the checked button as it was.
    QAbstractButton *button = group->button(id);
    if (!button)
        return false;
    button->setChecked(true);
    return true;
}

int CConfigureBase::GetButtonGroupSelID(long control)
{
    auto *group = BoundControl<QButtonGroup>(control);
    // QButtonGroup itself answers -1 when nothing is checked, so a missing group and an empty
    // choice look alike.
    return group ? group->checkedId() : -1;
}

} // namespace wdconf
