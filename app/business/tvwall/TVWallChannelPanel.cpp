// The decoder channel panel of the TV-wall page: the channel's decode
// settings, its source list and the source editor, over the page's copy of
// the digital-channel record.

#include "TVWallPage.h"

#include "ui_TVWallPage.h"

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DigiChannelRecord.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "MyTreeForChTour.h"
#include "PictureButton.h"
#include "TVWall.h"
#include "Utf8LimitValidator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstring>

namespace {

// The code each position of the device type list stores.
constexpr int64_t kDeviceTypeCodes[] = {0, 3, 2, 5, 8, 7, 11, 12, 13, 14};
// Stored policies run from -2 to 2 and list positions from 0 to 4: a stored -1 is shown at
// position 1, and position 4 is stored as 2.
constexpr int kDecodePolicyShift = 2;

// Source type codes whose editor shows every field, and those that show the
// address and remote channel only.
bool TVWallTypeFillsAll(int64_t code) { return code == 0 || code == 3; }
bool TVWallTypeFillsAddress(int64_t code) { return code == 7 || code == 8; }

// The editor's fields as they stand.
TVWallSourceFields TVWallEditorFields(const Ui_CTVWallPage &ui)
{
    // Combo boxes are noted by position, not by stored code, and -1 stands for no selection. The
    // remote channel is noted as text, because it can be typed as well as chosen.
    TVWallSourceFields f;
    f.type = ui.m_cbDevType->currentIndex();
    f.stream = ui.m_cbStreamType->currentIndex();
    f.protocol = ui.m_cbProtocol->currentIndex();
    f.presetSwitch = ui.m_presetEnable->isChecked();
    f.name = ui.m_leCfgName->text();
    f.address = ui.m_leIP->text();
    f.port = ui.m_lePort->text();
    f.remoteChannel = ui.m_cbRmChannel->currentText();
    f.preset = ui.m_lePreset->text();
    f.user = ui.m_leUserName->text();
    f.password = ui.m_lePassword->text();
    return f;
}

// The message naming the first text the operator changed in the source
// editor that its field cannot hold whole, with the field's limit; empty when
// every changed one fits. The edits refuse such input, but a text the program
// set passes no validator. A text left as it was shown is never stored, so
// bytes the editor cannot show are no reason to refuse. The address is
// limited in Latin-1 characters: only plain ones pass sourceAddressValid,
// each one byte in UTF-8 too.
QString TVWallSourceTextRefusal(const TVWallSourceFields &now, const TVWallSourceFields &opened)
{
    using Encoding = wdkit::CUtf8LimitValidator::Encoding;
    // Each row ties an editor text to the size of its record field, the encoding its length is
    // counted in and its message. A new text field of the editor needs a row here to be checked.
    const struct
    {
        QString TVWallSourceFields::*text;
        std::size_t fieldBytes;
        Encoding encoding;
        const char *key;
    } fields[] = {
        {&TVWallSourceFields::name, digichannel::kNameBytes, Encoding::Utf8,
         QT_TR_NOOP("TVWall.The name of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.")},
        {&TVWallSourceFields::address, digichannel::kAddressBytes, Encoding::Latin1,
         QT_TR_NOOP("TVWall.The address of a source holds at most %1 characters, each a plain letter, digit, sign or accented letter. The source was not stored.")},
        {&TVWallSourceFields::user, digichannel::kUserNameBytes, Encoding::Utf8,
         QT_TR_NOOP("TVWall.The user name of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.")},
        {&TVWallSourceFields::password, digichannel::kPasswordBytes, Encoding::Utf8,
         QT_TR_NOOP("TVWall.The password of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.")},
    };
    for (const auto &field : fields) {
        // A text may use one byte less than its field, so one that would fill the field exactly is
        // refused. The single arg call puts this limit into both %1 places of a message.
        const int most = static_cast<int>(field.fieldBytes) - 1;
        const QString &text = now.*field.text;
        if (text != opened.*field.text && !wdkit::CUtf8LimitValidator::Fits(text, most, field.encoding))
            return Tr(field.key).arg(most);
    }
    return QString();
}

// Whether the address may be stored: left as shown, or one a device could have.
bool TVWallSourceAddressTaken(const TVWallSourceFields &now, const TVWallSourceFields &opened)
{
    return now.address == opened.address || CTVWallPage::sourceAddressValid(now.address);
}

} // namespace

// StoreChannel and ShowCurrentChannel use the channel number directly as the bit number in
// m_readChannels.
static_assert(digichannel::kChannels == 32, "the page's set of read channels has one bit per channel");

// Checks the form only and looks nothing up. An empty address passes, so a source can be stored
// without one.
bool CTVWallPage::sourceAddressValid(const QString &address)
{
    if (address.isEmpty())
        return true;
    if (address.size() >= static_cast<qsizetype>(digichannel::kAddressBytes))
        return false;
    // Digits and dots only: an IPv4 address, four numbers of 0-255.
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    // A text of digits and dots is decided here and never reaches the name pattern, which would
    // accept "300" as a host name; here it has one part instead of four and is refused.
    if (digitsAndDots.match(address).hasMatch()) {
        const QStringList parts = address.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        for (const QString &part : parts) {
            bool number = false;
            // The size is checked first, so toInt sees at most three digits. The order also
            // matters for number, which toInt sets before it is read. Leading zeros pass: "007"
            // counts as 7.
            if (part.isEmpty() || part.size() > 3 || part.toInt(&number) > 255 || !number)
                return false;
        }
        return true;
    }
    // A host name or a cloud ID: labels of letters, digits, "-" and "_".
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?(\\.[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?)*$"));
    // Each label has 1 to 63 characters (one, up to 61, one) and cannot start or end with "-". An
    // empty label, as in "a..b", does not match.
    return name.match(address).hasMatch();
}

// Goes from a stored code to its list position, the reverse of kDeviceTypeCodes: 8 gives 4, and 13
// gives 13 - 5 = 8. Codes 5 and 6 share position 3, so the position alone does not tell the code.
// That does no harm to an untouched source, as setRomoteChannel writes the type only when the
// position has changed. The result -1 leaves the list without a selection.
int CTVWallPage::deviceTypePosition(int64_t code)
{
    switch (code) {
    case 0: return 0;
    case 3: return 1;
    case 5:
    case 6: return 3;
    case 7: return 5;
    case 8: return 4;
    case 11:
    case 12:
    case 13:
    case 14: return static_cast<int>(code) - 5;
    default: return code >= 0 && code <= 9 ? static_cast<int>(code) : -1;
    }
}

// The names run parallel to kDeviceTypeCodes: a type added, removed or moved here needs the same
// change there, and in deviceTypePosition.
void CTVWallPage::initLinkTypeCombox()
{
    const char *const types[] = {QT_TR_NOOP("IPC"),         QT_TR_NOOP("Rtsp"),      QT_TR_NOOP("QM410"),
                                 QT_TR_NOOP("RtspSony"),    QT_TR_NOOP("RtspHuangHe"), QT_TR_NOOP("NCPT_BELL"),
                                 QT_TR_NOOP("VIVOTECK"),    QT_TR_NOOP("RtspSANYO"), QT_TR_NOOP("RtspSANSUMG"),
                                 QT_TR_NOOP("RtspXWRJ")};
    QComboBox *list = m_ui->m_cbDevType;
    for (std::size_t i = 0; i < std::size(types); ++i)
        list->addItem(Tr(types[i]), QVariant::fromValue<qlonglong>(kDeviceTypeCodes[i]));
    list->setCurrentIndex(0);
}

// Clears the lists first, so a second call does not double their entries. The order of the entries
// matters, since the positions of all but the device type are stored as numbers, the decode policy
// after its shift.
void CTVWallPage::initAllCombobox()
{
    Ui_CTVWallPage &ui = *m_ui;
    for (QComboBox *list : {ui.m_cbDevType, ui.m_cbStreamType, ui.m_cbProtocol, ui.m_cbAVDecode, ui.m_cbDecodePolicy,
                            ui.m_cbLinkMode})
        list->clear();
    initLinkTypeCombox();
    ui.m_cbStreamType->addItems({Tr("MainStream"), Tr("SubStream")});
    ui.m_cbProtocol->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
    ui.m_cbAVDecode->addItems({Tr("Only Video"), Tr("Only Audio"), Tr("Video & Audio")});
    ui.m_cbDecodePolicy->addItems(
        {Tr("The real-time"), Tr("Real-time"), Tr("Defalut"), Tr("Fluent"), Tr("The most fluent")});
    // This position stands for a stored policy of 0.
    ui.m_cbDecodePolicy->setCurrentIndex(kDecodePolicyShift);
    ui.m_cbLinkMode->addItems({Tr("Single"), Tr("multiple")});
}

void CTVWallPage::initRomoteChannelModeUI()
{
    initAllCombobox();
    m_ui->rightStack->setCurrentIndex(0);
}

// Points into the page's own record, so what a caller writes through it changes that record at
// once, but reaches the decoder only when the channel is applied. Null when no valid channel is
// selected.
unsigned char *CTVWallPage::CurrentChannelEntry() const
{
    if (m_curChannel < 0 || m_curChannel >= digichannel::kChannels)
        return nullptr;
    return digichannel::Channel(m_tourRecord->bytes, m_curChannel);
}

// Takes over one channel's block and marks it as read; the other channels in the answer are
// ignored, so they cannot overwrite newer data on the page.
void CTVWallPage::StoreChannel(int channel, const RQ_DIGI_CH_TOUR_CFG &read)
{
    if (channel < 0 || channel >= digichannel::kChannels)
        return;
    // Channel blocks follow the header without gaps: channel 2 starts at kHeaderBytes + 2 *
    // kChannelBytes.
    const std::size_t at = digichannel::kHeaderBytes + digichannel::kChannelBytes * static_cast<std::size_t>(channel);
    std::memcpy(m_tourRecord->bytes + at, read.bytes + at, digichannel::kChannelBytes);
    m_readChannels.set(static_cast<std::size_t>(channel));
}

// Stores any valid channel, but touches the panel only for the selected one. Setting m_channelRead
// before ShowCurrentChannel is what enables the apply button there.
void CTVWallPage::takeChannelRecord(int channel, const RQ_DIGI_CH_TOUR_CFG &read)
{
    if (channel < 0 || channel >= digichannel::kChannels)
        return;
    StoreChannel(channel, read);
    if (channel != m_curChannel)
        return;
    m_channelRead = true;
    ShowCurrentChannel();
}

// Two marks decide here: m_readChannels tells whether the record holds data to show, m_channelRead
// whether the channel may be written. A channel read earlier can thus be shown while the apply
// button is still off.
void CTVWallPage::ShowCurrentChannel()
{
    const unsigned char *entry = CurrentChannelEntry();
    if (entry && m_readChannels.test(static_cast<std::size_t>(m_curChannel))) {
        setDecodeChCfg();
        m_ui->m_treeChannelList->clear();
        // The count comes from the record and is held to kSources. Rows are added in source order
        // from 0, because the click, editor and drop code take a row's index as its source number.
        const int64_t count = digichannel::Get64(entry + digichannel::kSourceCount);
        for (int k = 0; k < count && k < digichannel::kSources; ++k)
            ReShowSingleRemChan(m_curChannel, k);
    } else {
        decodeChCfgClear();
    }
    m_ui->m_applyBtn->setEnabled(m_channelRead);
    m_ui->rightStack->setEnabled(true);
}

// Moves the channel's settings from the record to the widgets; on_m_applyBtn_clicked does the
// reverse with the same shifts, so a change to one needs the matching change in the other.
void CTVWallPage::setDecodeChCfg()
{
    const unsigned char *entry = CurrentChannelEntry();
    if (!entry)
        return;
    using namespace digichannel;
    Ui_CTVWallPage &ui = *m_ui;
    ui.m_checkable->setChecked(Get32(entry + kEnable) != 0);
    ui.m_cbAVDecode->setCurrentIndex(static_cast<int>(Get64(entry + kAVDecode)));
    ui.m_cbDecodePolicy->setCurrentIndex(static_cast<int>(Get64(entry + kDecodePolicy) + kDecodePolicyShift));
    ui.m_cbLinkMode->setCurrentIndex(static_cast<int>(Get64(entry + kLinkMode)));
    // Called directly because setCurrentIndex signals nothing when the position stays the same,
    // and the fields below must match the mode in that case too.
    onLinkModeChanged(ui.m_cbLinkMode->currentIndex());
    // Source numbers are stored from 0 and shown from 1.
    ui.m_leCfgNum->setText(QString::number(Get64(entry + kConfigNumber) + 1));
    // Limited while still 64 bits wide: cut to int first, a value such as 2^32 + 5 would pass as 5
    // instead of 99.
    ui.m_spStayTime->setValue(static_cast<int>(std::clamp<int64_t>(Get64(entry + kStayTime), 0, 99)));
}

// Resets the widgets alone; the page's record keeps its data.
void CTVWallPage::decodeChCfgClear()
{
    Ui_CTVWallPage &ui = *m_ui;
    ui.m_checkable->setChecked(false);
    // Position 2 is video and audio together.
    ui.m_cbAVDecode->setCurrentIndex(2);
    ui.m_cbDecodePolicy->setCurrentIndex(kDecodePolicyShift);
    ui.m_cbLinkMode->setCurrentIndex(0);
    ui.m_spStayTime->setValue(0);
    ui.m_leCfgNum->clear();
    ui.m_treeChannelList->clear();
}

// Puts the panel's settings into the page's record and sends a copy. Changes to sources, made by a
// drop, a click on a check box or the editor, are already in that record and go out with it.
void CTVWallPage::on_m_applyBtn_clicked()
{
    unsigned char *entry = CurrentChannelEntry();
    // Only a channel read from this decoder since it was selected is written.
    if (!entry || m_curDecoder <= 0 || !m_channelRead || ExchangePending()
        || !CDataCenter::Instance()->GetPower(RIGHT_DECODE_CTRL))
        return;
    using namespace digichannel;
    Ui_CTVWallPage &ui = *m_ui;
    Set32(entry + kEnable, ui.m_checkable->isChecked() ? 1 : 0);
    Set64(entry + kAVDecode, ui.m_cbAVDecode->currentIndex());
    Set64(entry + kDecodePolicy, ui.m_cbDecodePolicy->currentIndex() - kDecodePolicyShift);
    Set64(entry + kLinkMode, ui.m_cbLinkMode->currentIndex());
    Set64(entry + kStayTime, ui.m_spStayTime->value());
    // Shown "3" is stored as 2. An empty or unreadable text gives 0 - 1, which is raised to 0.
    Set64(entry + kConfigNumber, std::max(0, ui.m_leCfgNum->text().toInt() - 1));

    // The request gets its own copy, so later edits of the page do not alter what is being sent.
    // The plain pointer is taken before the move and stays good, as moving the owner does not move
    // the record.
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>(*m_tourRecord);
    RQ_DIGI_CH_TOUR_CFG *sent = record.get();
    // Queued before the call, so that the answer finds its entry however soon it comes.
    m_writes.push_back({m_curDecoder, m_curChannel, std::move(record), m_selection});
    CConfigureHandle::Instance()->setDigiChTour(static_cast<unsigned long>(m_curDecoder),
                                                static_cast<unsigned long>(m_curChannel), sent);
}

// Queues the request with the decoder, channel and selection it belongs to. The answer reports
// only success or failure, so updateDigiChTour can match it by order alone: the first request
// queued gets the first answer.
void CTVWallPage::ReadChannel(int channel)
{
    if (m_curDecoder <= 0 || channel < 0 || channel >= digichannel::kChannels)
        return;
    // The module fills only the requested channel: the rest is the page's.
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>(*m_tourRecord);
    // The queue entry owns the buffer until the answer is taken from m_reads; removing the entry
    // earlier would leave the module with a dangling pointer.
    RQ_DIGI_CH_TOUR_CFG *target = record.get();
    m_reads.push_back({m_curDecoder, channel, std::move(record), m_selection});
    CConfigureHandle::Instance()->getDigiChTour(static_cast<unsigned long>(m_curDecoder),
                                                static_cast<unsigned long>(channel), target);
}

// Channels 0 to 3 are shown on the screens with the same numbers. A channel linked to one source
// shows that source's address and its remote channel counted from 1.
void CTVWallPage::ShowScreenTexts()
{
    using namespace digichannel;
    if (m_curDecoder <= 0)
        return;
    for (int screen = 0; screen < 4; ++screen) {
        // A channel not read from this decoder has nothing of it to show.
        if (!m_readChannels.test(static_cast<std::size_t>(screen)))
            continue;
        const unsigned char *c = Channel(m_tourRecord->bytes, screen);
        QString text;
        const int64_t shown = Get64(c + kConfigNumber);
        if (Get64(c + kLinkMode) != 0) {
            text = Tr("multiple");
        } else if (shown >= 0 && shown < kSources) {
            // Source takes a pointer to writable bytes; the cast only satisfies that, and nothing
            // is written here.
            const unsigned char *s = Source(const_cast<unsigned char *>(c), static_cast<int>(shown));
            text = QStringLiteral("%1:%2").arg(Text(s + kAddress, kAddressBytes)).arg(Get64(s + kRemoteChannel) + 1);
        }
        // A source number outside the record leaves the text empty, and the empty text is still
        // passed on.
        m_ui->m_TVWall->setShowMessage(text, static_cast<int>(m_curDecoder), screen);
    }
}

// Takes the oldest pending read as the one answered. Data goes into the page's record only on
// success, and the panel follows only when the answer fits the present selection.
void CTVWallPage::updateDigiChTour(bool success)
{
    if (m_reads.empty())
        return;
    // Taken off the queue before any return below, since an entry left behind would shift each
    // later answer to the wrong request.
    PendingExchange done = std::move(m_reads.front());
    m_reads.pop_front();
    // Another decoder's late answer: it belongs to nothing shown.
    if (done.decoder != m_curDecoder)
        return;
    // The panel shows only the answer for the channel selected when it was
    // asked for; any other answer of this decoder only fills the record.
    const bool forSelection = done.selection == m_selection && done.channel == m_curChannel;
    if (success && forSelection)
        takeChannelRecord(done.channel, *done.record);
    else if (success)
        StoreChannel(done.channel, *done.record);
    // Done for answers outside the selection too, because the wall shows screens of channels that
    // are not open in the panel.
    ShowScreenTexts();
    if (!forSelection)
        return;
    // After a success takeChannelRecord has already redrawn the panel. After a failure this shows
    // data read earlier, if there is some, or clears the fields.
    if (!success)
        ShowCurrentChannel();
    // The list takes drops only after the selected channel was read, since a drop changes the
    // page's copy of that channel.
    m_ui->m_treeChannelList->setDropEnabled(success);
    if (!success)
        ShowTip(QT_TR_NOOP("Tip.Get digital Channel Tour failed!"), QT_TR_NOOP("Prompt"));
}

// Like the reads, writes are matched with their answers by order, so the entry is removed whether
// or not the write succeeded.
void CTVWallPage::digiChTourCfgSeted(bool success)
{
    if (m_writes.empty())
        return;
    const PendingExchange done = std::move(m_writes.front());
    m_writes.pop_front();
    if (!success) {
        ShowTip(QT_TR_NOOP("Set digital channel tour configure failed!"), QT_TR_NOOP("error"));
        return;
    }
    // Read back only while the written channel is still the selected one.
    if (done.decoder == m_curDecoder && done.channel == m_curChannel)
        ReadChannel(m_curChannel);
}

// Places the nodes one after another in the selected channel's record. Nothing is done while an
// exchange is pending: the answer to a read replaces the whole channel block, and sources filled
// meanwhile would be lost.
void CTVWallPage::onDropEvent(const std::vector<CDeviceNodeDrag::Node> &nodes)
{
    unsigned char *entry = CurrentChannelEntry();
    if (!entry || ExchangePending())
        return;
    // Counts only nodes that found no free source. Those refused for another reason are left out,
    // as FillSource has dealt with them itself.
    int unplaced = 0;
    for (const CDeviceNodeDrag::Node &node : nodes)
        unplaced += FillSource(entry, node) == DropFill::NoFreeSource ? 1 : 0;
    if (unplaced == 0)
        return;
    // One message for the drop, however many found no source.
    QString decoder = QString::number(m_curDecoder);
    {
        // The device reference ends with this block, before the message is shown.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_curDecoder));
        if (device)
            decoder = FixedText::TextOr(device->name, device->address);
    }
    ShowTipText(Tr("TVWall.Channel %1 of %2 has no free source row for %3 of the dropped cameras, which were not "
                   "added. A row is free while its source is switched off.")
                    .arg(QString::number(m_curChannel + 1), decoder, QString::number(unplaced)),
                Tr("Prompt"));
}

// Copies a device's address and account into the first switched-off source of the channel. Each
// check comes before the first write, so a refused node leaves the record as it was. The change
// stays on the page until the channel is applied.
CTVWallPage::DropFill CTVWallPage::FillSource(unsigned char *entry, const CDeviceNodeDrag::Node &node)
{
    using namespace digichannel;
    if (node.kind != 1 && node.kind != 2)
        return DropFill::Refused;
    // Copies of the device's values, because its reference ends with the block below while they
    // are needed up to the end.
    QByteArray address, user, password;
    QString deviceName;
    int64_t port = 0;
    bool passwordUnreadable = false;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node.id));
        if (!device)
            return DropFill::Refused;
        passwordUnreadable = device->passwordUnreadable;
        address = FixedText::Get(device->address);
        user = FixedText::Get(device->userName);
        password = FixedText::Get(device->password);
        port = device->port;
        deviceName = FixedText::TextOr(device->name, device->address);
    }
    // The record holds no password when the stored one cannot be read here:
    // the decoder would log in with an empty one.
    if (passwordUnreadable) {
        ShowTipText(Tr("TVWall.The stored password of %1 cannot be read here. Type it again in the device's "
                       "settings. No source was filled.")
                        .arg(deviceName),
                    Tr("Prompt"));
        return DropFill::Refused;
    }
    // A value cut to fit would send the decoder to another host or with a
    // wrong account: a device whose values do not fit is refused, never cut.
    const struct
    {
        const QByteArray &text;
        std::size_t fieldBytes;
        const char *key;
    } fields[] = {
        {address, kAddressBytes,
         QT_TR_NOOP("TVWall.The address of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.")},
        {user, kUserNameBytes,
         QT_TR_NOOP("TVWall.The user name of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.")},
        {password, kPasswordBytes,
         QT_TR_NOOP("TVWall.The password of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.")},
    };
    for (const auto &field : fields) {
        // A value must be shorter than its field; one of exactly the field's size is refused,
        // which is why the message names one byte less.
        if (static_cast<std::size_t>(field.text.size()) < field.fieldBytes)
            continue;
        ShowTipText(Tr(field.key).arg(deviceName).arg(field.fieldBytes - 1), Tr("Prompt"));
        return DropFill::Refused;
    }
    // Only sources within the channel's own count are looked at, and never more than the record
    // has room for.
    const int64_t count = std::min<int64_t>(Get64(entry + kSourceCount), kSources);
    for (int k = 0; k < count; ++k) {
        unsigned char *s = Source(entry, k);
        if (Get32(s + kSourceEnable) != 0)
            continue;
        // Only a node of kind 2 brings a channel number; one of kind 1 stands for the device's
        // first channel.
        const int channel = node.kind == 2 ? node.channel : 0;
        // The channel number stays whole: two channels of one device never
        // share a label. A long address gives way, at a character boundary.
        const QByteArray number = ':' + QByteArray::number(channel + 1);
        // For channel 11 the number is ":12", 3 bytes, which leaves kNameBytes - 4 for the
        // address. The sum stays within the kNameBytes - 1 a name may use.
        const QByteArray name = FixedText::Cut(address, kNameBytes - 1 - static_cast<std::size_t>(number.size())) + number;
        Set32(s + kSourceEnable, 1);
        Set64(s + kPreset, 0);
        Set64(s + kStreamType, 0);
        Set64(s + kDeviceType, 0);
        Set64(s + kRemoteChannel, channel);
        Set64(s + kPort, port);
        SetText(s + kAddress, kAddressBytes, address);
        SetText(s + kUserName, kUserNameBytes, user);
        SetText(s + kPassword, kPasswordBytes, password);
        SetText(s + kName, kNameBytes, name);
        // The row with the same index shows this source. Without such a row the record is still
        // filled, and the next ShowCurrentChannel builds the list from it.
        if (QTreeWidgetItem *row = m_ui->m_treeChannelList->topLevelItem(k)) {
            row->setText(1, Text(s + kName, kNameBytes));
            row->setCheckState(0, Qt::Checked);
        }
        return DropFill::Filled;
    }
    return DropFill::NoFreeSource;
}

// Once the selected decoder has logged in, asks for each of its channels up to the record's limit.
// The answers come back through updateDigiChTour, which fills the record and the screen texts one
// channel at a time.
void CTVWallPage::deviceLogined(long devId)
{
    if (devId != m_curDecoder || !CDataCenter::Instance()->GetPower(RIGHT_DECODE_CTRL))
        return;
    int channels = 0;
    {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
        if (!device)
            return;
        channels = std::min<int>(device->digitalChannels, digichannel::kChannels);
    }
    for (int channel = 0; channel < channels; ++channel)
        ReadChannel(channel);
}

// A single link uses a fixed source number, a multiple one the stay time, so only the field that
// applies is visible. Another position, such as -1 for no selection, leaves them as they are.
void CTVWallPage::onLinkModeChanged(int position)
{
    if (position != 0 && position != 1)
        return;
    const bool single = position == 0;
    m_ui->m_lbCfgNum->setVisible(single);
    m_ui->m_leCfgNum->setVisible(single);
    m_ui->m_lbStayTime->setVisible(!single);
    m_ui->m_spStayTime->setVisible(!single);
}

// Appends a row rather than replacing one, so the list has to be cleared before a channel's
// sources are shown again.
void CTVWallPage::ReShowSingleRemChan(int channel, int source)
{
    if (channel < 0 || channel >= digichannel::kChannels || source < 0 || source >= digichannel::kSources)
        return;
    using namespace digichannel;
    const unsigned char *s = Source(Channel(m_tourRecord->bytes, channel), source);
    auto *row = new QTreeWidgetItem(m_ui->m_treeChannelList);
    row->setCheckState(0, Get32(s + kSourceEnable) != 0 ? Qt::Checked : Qt::Unchecked);
    row->setText(0, QString::number(source + 1));
    QString name = Text(s + kName, kNameBytes);
    // An unnamed source is shown by its address and its remote channel counted from 1; this label
    // is not written to the record.
    if (name.isEmpty())
        name = QStringLiteral("%1:%2").arg(Text(s + kAddress, kAddressBytes)).arg(Get64(s + kRemoteChannel) + 1);
    row->setText(1, name);
}

// Carries the row's check box over to the source's enable value in the page's record. A missing
// item, or one that is not a top-level row, gives -1 and changes nothing.
void CTVWallPage::OnTreeItemClicked(QTreeWidgetItem *item, int)
{
    unsigned char *entry = CurrentChannelEntry();
    const int source = item ? m_ui->m_treeChannelList->indexOfTopLevelItem(item) : -1;
    if (!entry || source < 0 || source >= digichannel::kSources || ExchangePending())
        return;
    digichannel::Set32(digichannel::Source(entry, source) + digichannel::kSourceEnable,
                       item->checkState(0) == Qt::Checked ? 1 : 0);
}

// Empties the editor before another source is shown: some device types fill only part of it, and
// the rest would still show the previous source.
void CTVWallPage::RomoteChannelModeClear()
{
    Ui_CTVWallPage &ui = *m_ui;
    ui.m_cbDevType->setCurrentIndex(0);
    for (QLineEdit *edit : {ui.m_leCfgName, ui.m_leIP, ui.m_lePort, ui.m_lePreset, ui.m_leUserName, ui.m_lePassword})
        edit->clear();
    // Only the text goes; the device entries put in by showEvent stay. The channel list is
    // emptied, as it depends on the source's device.
    ui.m_cbRmDev->setEditText(QString());
    ui.m_cbRmChannel->clear();
    ui.m_cbStreamType->setCurrentIndex(0);
    ui.m_cbProtocol->setCurrentIndex(0);
    ui.m_presetEnable->setChecked(false);
}

// Opens the source editor for a row of the list. Which fields are filled depends on the device
// type code: 0 and 3 fill all of them, 7 and 8 the address and remote channel, and other codes
// only the type.
void CTVWallPage::onRomoteChannelModeUI(const QModelIndex &modelIndex)
{
    unsigned char *entry = CurrentChannelEntry();
    // Only top-level rows stand for sources, so an index with a parent is turned away.
    const int source = modelIndex.isValid() && !modelIndex.parent().isValid() ? modelIndex.row() : -1;
    if (!entry || source < 0 || source >= digichannel::kSources || ExchangePending())
        return;
    RomoteChannelModeClear();
    // Remembered for setRomoteChannel, which writes to this source whatever row is current by
    // then.
    m_curSource = source;
    using namespace digichannel;
    const unsigned char *s = Source(entry, source);
    Ui_CTVWallPage &ui = *m_ui;
    const QString address = Text(s + kAddress, kAddressBytes);
    const int64_t port = Get64(s + kPort);
    const int64_t remoteChannel = Get64(s + kRemoteChannel);
    const int64_t code = Get64(s + kDeviceType);
    ui.m_cbDevType->setCurrentIndex(deviceTypePosition(code));
    const QString remoteText = QString::number(remoteChannel + 1);
    if (TVWallTypeFillsAll(code)) {
        ui.m_leCfgName->setText(Text(s + kName, kNameBytes));
        ui.m_leIP->setText(address);
        ui.m_lePort->setText(QString::number(port));
        // A device known under this address and port supplies the list of channels to choose from;
        // otherwise the stored number is put in as text.
        const CDeviceRef device(
            CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("%1:%2").arg(address).arg(port)));
        if (device) {
            for (int n = 1; n <= device->channelCount && n <= 1024; ++n)
                ui.m_cbRmChannel->addItem(QString::number(n));
            // Entry "1" is at position 0, so the stored number is also the position: with 4
            // channels a stored 3 selects "4", while a stored 4 selects nothing.
            ui.m_cbRmChannel->setCurrentIndex(remoteChannel < ui.m_cbRmChannel->count() ? int(remoteChannel) : -1);
        } else {
            ui.m_cbRmChannel->setEditText(remoteText);
        }
        ui.m_cbStreamType->setCurrentIndex(static_cast<int>(Get64(s + kStreamType)));
        ui.m_cbProtocol->setCurrentIndex(static_cast<int>(Get64(s + kProtocol)));
        ui.m_presetEnable->setChecked(Get64(s + kPresetSwitch) != 0);
        ui.m_lePreset->setText(QString::number(Get64(s + kPreset)));
        ui.m_leUserName->setText(Text(s + kUserName, kUserNameBytes));
        ui.m_lePassword->setText(Text(s + kPassword, kPasswordBytes));
    } else if (TVWallTypeFillsAddress(code)) {
        ui.m_leIP->setText(address);
        ui.m_cbRmChannel->setEditText(remoteText);
    }
    // Taken from the widgets after the last one is filled, so it holds what the operator sees, not
    // the raw record. Filled any later, a field would look like a change by the operator and be
    // stored.
    m_opened = TVWallEditorFields(ui);
    ui.rightStack->setCurrentIndex(1);
}

// Writes only the fields that differ from m_opened. A stored value the editor cannot show exactly,
// such as an unlisted type code, therefore survives unless the operator changes that field.
void CTVWallPage::setRomoteChannel()
{
    unsigned char *entry = CurrentChannelEntry();
    const TVWallSourceFields now = TVWallEditorFields(*m_ui);
    // Repeats the checks of the confirm button, so that a call from elsewhere cannot store a text
    // that does not fit.
    if (!entry || m_curSource < 0 || m_curSource >= digichannel::kSources || ExchangePending()
        || !TVWallSourceTextRefusal(now, m_opened).isEmpty() || !TVWallSourceAddressTaken(now, m_opened))
        return;
    using namespace digichannel;
    unsigned char *s = Source(entry, m_curSource);
    const TVWallSourceFields &was = m_opened;
    // The position is translated to its code, and the range test keeps -1, no selection, from
    // being used as an index.
    if (now.type != was.type && now.type >= 0 && now.type < static_cast<int>(std::size(kDeviceTypeCodes)))
        Set64(s + kDeviceType, kDeviceTypeCodes[now.type]);
    if (now.name != was.name)
        SetText(s + kName, kNameBytes, now.name.toUtf8());
    if (now.address != was.address)
        SetText(s + kAddress, kAddressBytes, now.address.toUtf8());
    // A text that is not a number is stored as port 0.
    if (now.port != was.port)
        Set64(s + kPort, now.port.toInt());
    // The number shown, typed or chosen from the list: channel 1 is 0.
    if (now.remoteChannel != was.remoteChannel)
        Set64(s + kRemoteChannel, std::max(0, now.remoteChannel.toInt() - 1));
    // With no selection the position is -1, which is stored as 0, the main stream.
    if (now.stream != was.stream)
        Set64(s + kStreamType, std::max(0, now.stream));
    if (now.protocol != was.protocol)
        Set64(s + kProtocol, std::max(0, now.protocol));
    if (now.presetSwitch != was.presetSwitch)
        Set64(s + kPresetSwitch, now.presetSwitch ? 1 : 0);
    if (now.preset != was.preset)
        Set64(s + kPreset, now.preset.toInt());
    if (now.user != was.user)
        SetText(s + kUserName, kUserNameBytes, now.user.toUtf8());
    if (now.password != was.password)
        SetText(s + kPassword, kPasswordBytes, now.password.toUtf8());
    // Stored: a second call has nothing more to store.
    m_opened = now;
}

void CTVWallPage::on_m_determineBtn_clicked()
{
    // The editor stays open on a changed text its field cannot hold whole,
    // and on a changed address that no device could have.
    const TVWallSourceFields now = TVWallEditorFields(*m_ui);
    const QString refusal = TVWallSourceTextRefusal(now, m_opened);
    // The texts' length is checked before the address's form, so an overlong address gets the
    // message that names the limit.
    if (!refusal.isEmpty()) {
        ShowTipText(refusal, Tr("Prompt"));
        return;
    }
    if (!TVWallSourceAddressTaken(now, m_opened)) {
        ShowTip(QT_TR_NOOP("Tip.DomainName or Ip address error"));
        return;
    }
    setRomoteChannel();
    m_ui->rightStack->setCurrentIndex(0);
}

// Nothing has to be undone, since the editor's fields reach the record only through
// setRomoteChannel.
void CTVWallPage::on_m_remoteCancelBtn_clicked() { m_ui->rightStack->setCurrentIndex(0); }

// Position 0 is the prompt that showEvent puts first, and choosing it keeps the address already
// entered. A device fills in its address alone, not its port or account.
void CTVWallPage::onRomoteDeviceSelected(int position)
{
    if (position >= 1)
        m_ui->m_leIP->setText(m_ui->m_cbRmDev->itemData(position).toString());
}

// Rebuilds the device list each time the page is shown, so that devices added or renamed since
// then appear.
void CTVWallPage::showEvent(QShowEvent *event)
{
    QComboBox *devices = m_ui->m_cbRmDev;
    // Clearing and filling the list moves its current position; with signals blocked this is not
    // taken for a choice by the operator.
    const QSignalBlocker quiet(devices);
    devices->clear();
    devices->addItem(Tr("Select Device"));
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        const QString address = QString::fromUtf8(FixedText::Get(device->address));
        QString text = QString::fromUtf8(FixedText::Get(device->name));
        if (text.isEmpty())
            text = address;
        // The address goes along as item data, where onRomoteDeviceSelected reads it, because the
        // visible text may be the device's name.
        devices->addItem(text, address);
        devices->setItemData(devices->count() - 1, text, Qt::ToolTipRole);
    }
    devices->setCurrentIndex(0);
    QWidget::showEvent(event);
}
