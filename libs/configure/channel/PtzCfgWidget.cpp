/*
 * Edits a device's serial line settings on one page: a PTZ column per analog channel and an RS-485
 * column beside it. Values live in two raw records, m_ptz and m_rs485; ShowEntry moves an entry
 * from record to widgets and CollectEntry moves it back, both by fixed byte offsets. The shared
 * StructToWinData and WinDataToStruct work on the column that m_bRs485Part names, so callers set
 * the flag first and put it back to false afterwards. Protocol lists have to be loaded before an
 * entry is shown, because the entry's name is looked up in them. A save collects both columns,
 * sends both records and shows one message.
 */
#include "PtzCfgWidget.h"

#include "ui_PtzCfgWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "PageHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wdconf {

// The one PTZ protocol the device drives over the video cable, as it lists it.
const char kCoaxPtzProtocol[] = "DH-SD1";
namespace {

// Item data beside the shown text: the bytes to write back.
constexpr int kPtzRawRole = Qt::UserRole + 1;

// The element counts of these tables are written out as 8, 4 and 2 where the lists are filled, in
// InitUi and again in ShowEntry. A value added here needs all those calls changed too.
const int kPtzBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
const int kPtzDataBits[] = {5, 6, 7, 8};
const int kPtzStopBits[] = {1, 2};
// The position is the value stored in the record: PtzFillParity gives item i the data i, so
// reordering these keys would change what a selection writes.
const char *const kPtzParityKeys[] = {
    QT_TR_NOOP("Config.Ptz.No Check"),   QT_TR_NOOP("Config.Ptz.odd Check"),  QT_TR_NOOP("Config.Ptz.even Check"),
    QT_TR_NOOP("Config.Ptz.Mark Check"), QT_TR_NOOP("Config.Ptz.null Check"),
};

// The names of a protocol list, its count held to what the record holds.
QList<QByteArray> PtzListNames(const unsigned char *list)
{
    QList<QByteArray> names;
    // Clamping to 0-100 keeps the loop inside the list whatever count the record carries. Name i
    // starts at byte 4 + i * 32, so the third one starts at 68. A zeroed list gives no names.
    const int count = std::clamp<std::int32_t>(ConfLoad<std::int32_t>(list), 0, kProtocolListMax);
    for (int i = 0; i < count; ++i)
        names << ConfFieldBytes(list + 4 + i * kSerialProtocolBytes, kSerialProtocolBytes);
    return names;
}

// Each item carries its number as item data. PtzSelectNumber searches that data and CollectEntry
// writes it back; the text is for display.
void PtzFillNumbers(QComboBox *list, const int *values, int count)
{
    list->clear();
    for (int i = 0; i < count; ++i)
        list->addItem(QString::number(values[i]), values[i]);
    list->setCurrentIndex(0);
}

void PtzFillParity(QComboBox *list)
{
    list->clear();
    for (int i = 0; i < 5; ++i)
        list->addItem(ConfTr(kPtzParityKeys[i]), i);
    list->setCurrentIndex(0);
}

// Selects the item showing a number; a number no item shows becomes an
// extra item, so that it goes back unchanged.
void PtzSelectNumber(QComboBox *list, int value)
{
    // With the eight standard baud rates, 9600 is found at index 3. A value of 14400 is not found,
    // so it is appended at index 8 and selected there.
    const int index = list->findData(value);
    if (index >= 0) {
        list->setCurrentIndex(index);
        return;
    }
    list->addItem(QString::number(value), value);
    list->setCurrentIndex(list->count() - 1);
}

// Selects the protocol named by the bytes; a name no item carries becomes an
// extra item holding those bytes.
void PtzSelectProtocol(QComboBox *list, const QByteArray &name)
{
    // The comparison uses the raw bytes, not the shown text, since bytes that are not valid UTF-8
    // do not survive the conversion to a string and two different names could look alike.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i, kPtzRawRole).toByteArray() == name) {
            list->setCurrentIndex(i);
            return;
        }
    list->addItem(QString::fromUtf8(name), -1);
    list->setItemData(list->count() - 1, name, kPtzRawRole);
    list->setCurrentIndex(list->count() - 1);
}

} // namespace

CPtzCfgWidget::CPtzCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CPtzCfgWidget>())
{
    m_ui->setupUi(this);
}

// The page is set up for use by this constructor; the one it delegates to only builds the form.
// The base is given m_ptz as its parameter buffer, so that member has to stay the PTZ record.
CPtzCfgWidget::CPtzCfgWidget(QWidget *parent, int code) : CPtzCfgWidget(parent)
{
    m_nCmd = code;
    m_nSelChannel = 0;
    InitUi();
    m_pParam = m_ptz;
    // The activated signal comes from user choices only. The code can therefore refill lists and
    // set indexes while showing an entry without running these slots again.
    connect(m_ui->m_cmbChannel, qOverload<int>(&QComboBox::activated), this,
            &CPtzCfgWidget::slot_acitveChannel);
    connect(m_ui->m_cmbChannel2, qOverload<int>(&QComboBox::activated), this,
            &CPtzCfgWidget::slot_acitveChannel2);
    connect(m_ui->m_cmbControlMode, qOverload<int>(&QComboBox::activated), this,
            &CPtzCfgWidget::slot_acitveControlMode);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    // The lambda picks the overload without arguments; the checked flag of clicked would otherwise
    // be able to arrive as nType.
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui->m_btnCopy, &QToolButton::clicked, this, &CPtzCfgWidget::slot_Copy);
    connect(m_ui->m_btnPaste, &QToolButton::clicked, this, &CPtzCfgWidget::slot_Plaster);
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
CPtzCfgWidget::~CPtzCfgWidget() = default;

void CPtzCfgWidget::Translate()
{
    ConfSetTexts({
        {m_ui->m_lbPTZ, QT_TR_NOOP("Config.Ptz.PTZ")},
        {m_ui->m_lb485, QT_TR_NOOP("Config.Ptz.RS485")},
        {m_ui->m_lbChannel, QT_TR_NOOP("Config.Channel")},
        {m_ui->m_lControlMode, QT_TR_NOOP("Config.Ptz.ControlMode")},
        {m_ui->m_lbProtocol, QT_TR_NOOP("Config.Ptz.Protocol")},
        {m_ui->m_lbAddress, QT_TR_NOOP("Config.Ptz.Address")},
        {m_ui->m_lbBotel, QT_TR_NOOP("Config.Ptz.BoRate")},
        {m_ui->m_lbNumber, QT_TR_NOOP("Config.Ptz.DataBit")},
        {m_ui->m_lbStop, QT_TR_NOOP("Config.Ptz.StopBit")},
        {m_ui->m_lbcheck, QT_TR_NOOP("Config.Ptz.CheckBit")},
        {m_ui->m_btnCopy, QT_TR_NOOP("Config.Copy")},
        {m_ui->m_btnPaste, QT_TR_NOOP("Config.Paste")},
        {m_ui->m_btnSave, QT_TR_NOOP("Config.Save")},
        {m_ui->m_btnRefresh, QT_TR_NOOP("Config.Refresh")},
    });
}

void CPtzCfgWidget::InitUi()
{
    InitFormPage(QT_TR_NOOP("Config.PTZCfg"), m_ui->widget);
    m_ui->m_edAddress->setValidator(new CIntValidator(0, 255, this));
    m_ui->m_edAddress->setText(QStringLiteral("1"));

    // The records hold 32 entries: channels beyond them are not offered.
    m_nChannels = std::clamp(LocalChannels(), 0, kSerialChannels);
    // The selectors end with the all-channels entry, whose index equals m_nChannels. With 8
    // channels, indexes 0 to 7 are channels and 8 stands for all of them; the slots and
    // WinDataToStruct test for exactly that index.
    const auto fillChannels = [this](QComboBox *list) {
        list->clear();
        AddChannelItems(list, m_nChannels, true);
        list->setCurrentIndex(0);
    };
    fillChannels(m_ui->m_cmbChannel);
    m_nSelChannel = 0;
    for (bool ptz : {true, false}) {
        PtzFillNumbers(ptz ? m_ui->m_cmbbotel : m_ui->m_cmbbotel_485, kPtzBauds, 8);
        PtzFillNumbers(ptz ? m_ui->m_cmbNumber : m_ui->m_cmbNumber_485, kPtzDataBits, 4);
        PtzFillNumbers(ptz ? m_ui->m_cmbStop : m_ui->m_cmbStop_485, kPtzStopBits, 2);
        PtzFillParity(ptz ? m_ui->m_cmbCheck : m_ui->m_cmbCheck_485);
    }
    // The mode selector stays hidden until StructToWinData finds the coax protocol in the device's
    // list.
    m_ui->m_lControlMode->hide();
    m_ui->m_cmbControlMode->hide();

    alignas(4) unsigned char services[kServiceAbilityBytes];
    Fetch(CFG_SERVICE_ABILITY, -1, services, sizeof services);
    // Fetch zeroes the buffer before asking, so if nothing is filled in, the value reads 0 and the
    // page keeps to a single shared RS-485 port.
    if (ConfLoad<std::int32_t>(services + kServiceRs485PerChannelOffset) == 1)
        m_bRs485PerChannel = true;
    m_ui->m_cmbChannel2->setVisible(m_bRs485PerChannel);
    if (m_bRs485PerChannel)
        fillChannels(m_ui->m_cmbChannel2);
}

// Maps what a selector can return to an entry inside the record. With 16 channels, 5 stays 5,
// while 16 (all channels) and -1 (no selection) both become 0, so the pointers built from it stay
// within the 32 entries.
int CPtzCfgWidget::EntryIndex(int index) const
{
    return index < 0 || index >= std::min(m_nChannels, kSerialChannels) ? 0 : index;
}

unsigned char *CPtzCfgWidget::PtzEntry(int channel)
{
    return m_ptz + kSerialHeaderBytes + EntryIndex(channel) * kSerialEntryBytes;
}

unsigned char *CPtzCfgWidget::Rs485Entry(int channel)
{
    return m_rs485 + kSerialHeaderBytes + EntryIndex(channel) * kSerialEntryBytes;
}

// A shared port keeps its settings in entry 0, whatever the hidden selector holds.
int CPtzCfgWidget::Rs485Channel() const
{
    return m_bRs485PerChannel ? m_ui->m_cmbChannel2->currentIndex() : 0;
}

bool CPtzCfgWidget::Fetch(int code, int channel, void *record, int bytes)
{
    std::memset(record, 0, static_cast<size_t>(bytes));
    // The service list comes in two sizes: the host lends this page's.
    const unsigned long length = code == CFG_SERVICE_ABILITY ? static_cast<unsigned long>(bytes) : 0;
    return FetchRecord(code, channel, nullptr, record, length) == 0;
}

void CPtzCfgWidget::ReadFailed()
{
    ConfNotice(QT_TR_NOOP("Config.tip.Get param error!"));
}

// The raw bytes are stored beside the text so that CollectEntry can write back exactly the name
// the device listed.
void CPtzCfgWidget::FillProtocols(const QList<QByteArray> &names)
{
    m_ui->m_cmbProtocol->clear();
    for (int i = 0; i < names.size(); ++i) {
        m_ui->m_cmbProtocol->addItem(QString::fromUtf8(names[i]), i);
        m_ui->m_cmbProtocol->setItemData(i, names[i], kPtzRawRole);
    }
}

// The protocol list is refilled before the entry's name is selected, since PtzSelectProtocol
// appends any name it cannot find. Clearing afterwards would lose that extra item.
void CPtzCfgWidget::ShowEntry(const unsigned char *entry, bool ptz)
{
    QComboBox *protocol = ptz ? m_ui->m_cmbProtocol : m_ui->m_cmbProtocle_485;
    if (ptz) {
        const std::int32_t mode = ConfLoad<std::int32_t>(entry + kSerialControlModeOffset);
        if (mode == 0 || mode == 1) {
            m_ui->m_cmbControlMode->setCurrentIndex(mode);
            // Remembered so that slot_acitveControlMode can ignore a choice of the mode already
            // shown, and so that CollectEntry knows whether the selector speaks for this entry.
            m_nControlMode = mode;
            FillProtocols(mode == 1 ? m_commNames : m_coaxNames);
        } else {
            // A mode no list belongs to: only the entry's own name is offered,
            // and the mode goes back as it came.
            m_nControlMode = -1;
            m_ui->m_cmbProtocol->clear();
        }
    } else {
        protocol->clear();
        const QList<QByteArray> names = PtzListNames(m_rs485List);
        for (int i = 0; i < names.size(); ++i) {
            protocol->addItem(QString::fromUtf8(names[i]), i);
            protocol->setItemData(i, names[i], kPtzRawRole);
        }
    }
    PtzSelectProtocol(protocol, ConfFieldBytes(entry + kSerialProtocolOffset, kSerialProtocolBytes));
    (ptz ? m_ui->m_edAddress : m_ui->m_edAddress_485)
        ->setText(QString::number(ConfLoad<std::int32_t>(entry + kSerialAddressOffset)));
    QComboBox *baud = ptz ? m_ui->m_cmbbotel : m_ui->m_cmbbotel_485;
    QComboBox *data = ptz ? m_ui->m_cmbNumber : m_ui->m_cmbNumber_485;
    QComboBox *stop = ptz ? m_ui->m_cmbStop : m_ui->m_cmbStop_485;
    QComboBox *parity = ptz ? m_ui->m_cmbCheck : m_ui->m_cmbCheck_485;
    // Items a previous entry added are dropped first.
    PtzFillNumbers(baud, kPtzBauds, 8);
    PtzFillNumbers(data, kPtzDataBits, 4);
    PtzFillNumbers(stop, kPtzStopBits, 2);
    PtzFillParity(parity);
    PtzSelectNumber(baud, ConfLoad<std::int32_t>(entry + kSerialBaudOffset));
    PtzSelectNumber(data, ConfLoad<std::int32_t>(entry + kSerialDataBitsOffset));
    PtzSelectNumber(stop, ConfLoad<std::int32_t>(entry + kSerialStopBitsOffset));
    PtzSelectNumber(parity, ConfLoad<std::int32_t>(entry + kSerialParityOffset));
}

// Writes just the fields the page edits. Other bytes of the entry keep what the record already
// held, so the entry must be loaded before it is collected.
void CPtzCfgWidget::CollectEntry(unsigned char *entry, bool ptz)
{
    const QLineEdit *address = ptz ? m_ui->m_edAddress : m_ui->m_edAddress_485;
    ConfStore<std::int32_t>(entry + kSerialAddressOffset, address->text().toInt());
    // An empty list has no current item; 0 is stored then.
    const auto number = [](const QComboBox *list) { return list->currentIndex() < 0 ? 0 : list->currentData().toInt(); };
    ConfStore<std::int32_t>(entry + kSerialDataBitsOffset,
                            number(ptz ? m_ui->m_cmbNumber : m_ui->m_cmbNumber_485));
    ConfStore<std::int32_t>(entry + kSerialBaudOffset, number(ptz ? m_ui->m_cmbbotel : m_ui->m_cmbbotel_485));
    ConfStore<std::int32_t>(entry + kSerialStopBitsOffset,
                            number(ptz ? m_ui->m_cmbStop : m_ui->m_cmbStop_485));
    ConfStore<std::int32_t>(entry + kSerialParityOffset,
                            number(ptz ? m_ui->m_cmbCheck : m_ui->m_cmbCheck_485));
    const QComboBox *protocol = ptz ? m_ui->m_cmbProtocol : m_ui->m_cmbProtocle_485;
    const QByteArray name =
        protocol->currentIndex() < 0 ? QByteArray() : protocol->currentData(kPtzRawRole).toByteArray();
    // The field is cleared first so that no tail of a longer old name remains. "DH-SD1" takes 6
    // bytes and leaves 26 zeros; a name of 32 bytes fills the field with no terminator, and longer
    // ones are cut.
    std::memset(entry + kSerialProtocolOffset, 0, kSerialProtocolBytes);
    std::memcpy(entry + kSerialProtocolOffset, name.constData(),
                static_cast<size_t>(std::min<int>(name.size(), kSerialProtocolBytes)));
    // The mode is written only while the selector really shows it. Without a coax protocol, or
    // with a mode other than 0 or 1, the stored value is left alone.
    if (ptz && m_bHasCoaxProtocol && (m_nControlMode == 0 || m_nControlMode == 1))
        ConfStore<std::int32_t>(entry + kSerialControlModeOffset, m_ui->m_cmbControlMode->currentIndex());
}

int CPtzCfgWidget::StructToWinData(int channel)
{
    // With one shared port the channel argument is ignored and entry 0 is used, so callers may
    // pass a channel index that has no RS-485 entry of its own.
    if (m_bRs485Part)
        ShowEntry(Rs485Entry(m_bRs485PerChannel ? channel : 0), false);
    else
        ShowEntry(PtzEntry(channel), true);
    return 1;
}

int CPtzCfgWidget::WinDataToStruct(int channel)
{
    if (m_bRs485Part)
        CollectEntry(Rs485Entry(m_bRs485PerChannel ? channel : 0), false);
    else
        CollectEntry(PtzEntry(channel), true);
    return 1;
}

// Loads the protocol list of the active column, then shows the selected entry. The order matters
// for the PTZ column: ShowEntry fills its list from m_coaxNames and m_commNames, which are built
// here.
int CPtzCfgWidget::StructToWinData()
{
    if (!m_bRs485Part) {
        m_coaxNames.clear();
        m_commNames.clear();
        if (!Fetch(CFG_PTZ_PROTOCOLS, -1, m_ptzList, sizeof m_ptzList))
            ReadFailed();
        // Splits the device's list by control mode. NONE goes to both: a list of NONE, DH-SD1 and
        // two other names gives two coax names, and three for the other mode.
        for (const QByteArray &name : PtzListNames(m_ptzList)) {
            if (name == "NONE") {
                m_coaxNames << name;
                m_commNames << name;
            } else if (name == kCoaxPtzProtocol) {
                m_bHasCoaxProtocol = true;
                m_coaxNames << name;
            } else {
                m_commNames << name;
            }
        }
        if (m_bHasCoaxProtocol) {
            // This runs again on each refresh, so the items are cleared first or they would pile
            // up. The index set here is provisional: ShowEntry replaces it when the entry holds
            // mode 0 or 1.
            m_ui->m_cmbControlMode->clear();
            m_ui->m_cmbControlMode->addItem(ConfTr("ConfigComm.Coax"), 0);
            m_ui->m_cmbControlMode->addItem(ConfTr("ConfigComm.CommTypes"), 1);
            m_ui->m_cmbControlMode->setCurrentIndex(0);
            m_ui->m_lControlMode->show();
            m_ui->m_cmbControlMode->show();
        }
        return StructToWinData(m_ui->m_cmbChannel->currentIndex());
    }
    if (!Fetch(CFG_RS485_PROTOCOLS, -1, m_rs485List, sizeof m_rs485List))
        ReadFailed();
    return StructToWinData(m_bRs485PerChannel ? m_ui->m_cmbChannel2->currentIndex()
                                              : m_ui->m_cmbChannel->currentIndex());
}

int CPtzCfgWidget::WinDataToStruct()
{
    const auto collect = [this](QComboBox *selector) {
        const int index = selector->currentIndex();
        // For all channels the widgets are collected into entry 0, which is then copied whole over
        // entries 1 to m_nChannels - 1, including fields the page does not show. Entries past
        // m_nChannels are not touched.
        if (index == m_nChannels) {
            WinDataToStruct(0);
            const unsigned char *first = m_bRs485Part ? Rs485Entry(0) : PtzEntry(0);
            unsigned char *entries = (m_bRs485Part ? m_rs485 : m_ptz) + kSerialHeaderBytes;
            for (int i = 1; i < m_nChannels; ++i)
                std::memcpy(entries + i * kSerialEntryBytes, first, kSerialEntryBytes);
        } else {
            WinDataToStruct(index);
        }
    };
    m_bRs485Part = false;
    collect(m_ui->m_cmbChannel);
    m_bRs485Part = true;
    if (m_bRs485PerChannel)
        collect(m_ui->m_cmbChannel2);
    else
        WinDataToStruct(0);
    m_bRs485Part = false;
    return 1;
}

bool CPtzCfgWidget::SetParamToWnd()
{
    // The PTZ column is shown from m_ptz as the base left it, while the RS-485 record is fetched
    // here. A failed fetch is reported, and the column is still filled from the buffer.
    m_bRs485Part = false;
    StructToWinData();
    if (!Fetch(CFG_RS485_PORTS, -1, m_rs485, sizeof m_rs485))
        ReadFailed();
    m_bRs485Part = true;
    StructToWinData();
    m_bRs485Part = false;
    return true;
}

bool CPtzCfgWidget::SetWndToParam()
{
    WinDataToStruct();
    return true;
}

void CPtzCfgWidget::slot_GetDevConfig(int nType)
{
    GetLocalChannelConfig(nType, m_nChannels > 0);
}

bool CPtzCfgWidget::CheckInput()
{
    if (m_ui->m_edAddress->text().trimmed().isEmpty()) {
        ConfNotice(QT_TR_NOOP("Config.tip.Enter the PTZ address"));
        return false;
    }
    // The flag turns false for empty text as well as for text such as "1a", so no separate check
    // for an empty field is needed.
    bool number = false;
    m_ui->m_edAddress_485->text().trimmed().toInt(&number);
    if (!number) {
        ConfNotice(QT_TR_NOOP("Config.tip.The RS-485 address is a whole number"));
        return false;
    }
    return true;
}

void CPtzCfgWidget::slot_SetDevConfig()
{
    m_nLastResult = 0;
    if (!LocalSaveAllowed(m_nChannels > 0) || !CheckInput())
        return;
    // Has to come after the checks and before the sends, because the sends take the record
    // buffers, not the widgets.
    WinDataToStruct();
    // Each record goes when it was read; one message then says which of the
    // two the device took and which it did not get.
    const int rs485 = EntryRead(CFG_RS485_PORTS, -1) ? SaveRecord(CFG_RS485_PORTS, -1, m_rs485)
                                                     : kConfResultNotRead;
    const int ptz = SaveRecord(m_nCmd, RequestChannel(), m_ptz);
    ConfNotice(SaveOutcomeKey(ptz, rs485));
    // Negative means failure, and a PTZ failure takes precedence. For example, 0 for PTZ and -5
    // for RS-485 leave -5; when neither is negative, the PTZ result is kept.
    m_nLastResult = ptz < 0 ? ptz : (rs485 < 0 ? rs485 : ptz);
}

const char *CPtzCfgWidget::SaveOutcomeKey(int ptz, int rs485)
{
    // Tested first because the checks below look only at the sign and could not tell a record that
    // was never sent from one that was refused.
    if (rs485 == kConfResultNotRead)
        return ptz < 0 ? QT_TR_NOOP("Config.Ptz.Nothing saved, serial port not read")
                       : QT_TR_NOOP("Config.Ptz.PTZ saved, serial port not read");
    if (ptz < 0 && rs485 < 0)
        return FailureKey(ptz, QT_TR_NOOP("Error.SetConfigFail"));
    if (ptz < 0)
        return QT_TR_NOOP("Config.Ptz.Serial port saved, PTZ not saved");
    if (rs485 < 0)
        return QT_TR_NOOP("Config.Ptz.PTZ saved, serial port not saved");
    return QT_TR_NOOP("Error.SaveSuccess");
}

QString CPtzCfgWidget::EntryName(long code, int channel) const
{
    if (code == CFG_RS485_PORTS)
        return ConfTr("Config.Ptz.RS485");
    return CConfigureBase::EntryName(code, channel);
}

void CPtzCfgWidget::slot_acitveChannel(int index)
{
    if (index < 0 || index > m_nChannels)
        return;
    m_nSelChannel = index;
    // The whole record for the all-channels entry, so that a save of every
    // channel sends back what the device holds beyond them.
    const int channel = index == m_nChannels ? -1 : index;
    const bool read = FetchRecord(m_nCmd, channel, nullptr, m_ptz) == 0;
    if (!read)
        ReadFailed();
    m_bRs485Part = false;
    // For all channels, entry 0 serves as the template on screen. A save made from this selection
    // copies it to each offered channel.
    if (index == m_nChannels) {
        StructToWinData(0);
        m_nLastPtz = m_nChannels;
    } else if (m_nLastPtz != index || !read) {
        // After a failed read the entry is shown as the page holds it.
        StructToWinData(index);
        m_nLastPtz = index;
    }
}

void CPtzCfgWidget::slot_acitveChannel2(int index)
{
    if (!m_bRs485PerChannel || index < 0 || index > m_nChannels)
        return;
    m_bRs485Part = true;
    if (index == m_nChannels) {
        StructToWinData(0);
        m_nLastRs485 = m_nChannels;
    } else if (m_nLastRs485 != index) {
        // Edits to the channel being left are stored before the widgets are overwritten, as no
        // fetch happens here and they would otherwise be lost. Leaving the all-channels entry
        // stores nothing, since it has no entry of its own.
        if (m_nLastRs485 != m_nChannels)
            WinDataToStruct(m_nLastRs485);
        StructToWinData(index);
        m_nLastRs485 = index;
    }
    m_bRs485Part = false;
}

void CPtzCfgWidget::slot_acitveControlMode(int index)
{
    if (index == m_nControlMode || index < 0 || index > 1)
        return;
    m_nControlMode = index;
    FillProtocols(index == 1 ? m_commNames : m_coaxNames);
    const unsigned char *entry = PtzEntry(m_ui->m_cmbChannel->currentIndex());
    // When the record already holds the chosen mode, its own protocol is selected again; in the
    // other mode that name would not belong to the list, so the first item is taken. The record
    // itself changes only when the widgets are collected.
    if (ConfLoad<std::int32_t>(entry + kSerialControlModeOffset) == index)
        PtzSelectProtocol(m_ui->m_cmbProtocol,
                          ConfFieldBytes(entry + kSerialProtocolOffset, kSerialProtocolBytes));
    else if (m_ui->m_cmbProtocol->count() > 0)
        m_ui->m_cmbProtocol->setCurrentIndex(0);
}

void CPtzCfgWidget::slot_Copy()
{
    unsigned char *ptz = PtzEntry(m_ui->m_cmbChannel->currentIndex());
    // Collecting first makes the copy include edits not yet saved. With all channels selected,
    // EntryIndex makes entry 0 the source.
    CollectEntry(ptz, true);
    std::memcpy(m_ptzCopy, ptz, kSerialEntryBytes);
    unsigned char *rs485 = Rs485Entry(Rs485Channel());
    CollectEntry(rs485, false);
    std::memcpy(m_rs485Copy, rs485, kSerialEntryBytes);
    m_bCopied = true;
}

void CPtzCfgWidget::ShowPtzPasted(const unsigned char *entry)
{
    if (m_bHasCoaxProtocol) {
        const int mode = ConfLoad<std::int32_t>(entry + kSerialControlModeOffset) == 0 ? 0 : 1;
        m_ui->m_cmbControlMode->setCurrentIndex(mode);
        m_nControlMode = mode;
        // The list has to match the pasted mode before the name is looked up; otherwise a name
        // from the other list would be appended as an extra item.
        FillProtocols(mode == 1 ? m_commNames : m_coaxNames);
    }
    PtzSelectProtocol(m_ui->m_cmbProtocol,
                      ConfFieldBytes(entry + kSerialProtocolOffset, kSerialProtocolBytes));
    m_ui->m_edAddress->setText(QString::number(ConfLoad<std::int32_t>(entry + kSerialAddressOffset)));
    PtzSelectNumber(m_ui->m_cmbbotel, ConfLoad<std::int32_t>(entry + kSerialBaudOffset));
    PtzSelectNumber(m_ui->m_cmbNumber, ConfLoad<std::int32_t>(entry + kSerialDataBitsOffset));
    PtzSelectNumber(m_ui->m_cmbStop, ConfLoad<std::int32_t>(entry + kSerialStopBitsOffset));
    PtzSelectNumber(m_ui->m_cmbCheck, ConfLoad<std::int32_t>(entry + kSerialParityOffset));
}

void CPtzCfgWidget::slot_Plaster()
{
    if (!m_bCopied || m_nChannels <= 0)
        return;
    // Returns the entry to show afterwards: the target's index, or 0 once all channels were
    // filled. Only the buffers and widgets change; the device gets the values with the next save.
    const auto paste = [this](unsigned char *record, const unsigned char *copy, int index) {
        unsigned char *entries = record + kSerialHeaderBytes;
        if (index == m_nChannels) {
            for (int i = 0; i < m_nChannels; ++i)
                std::memcpy(entries + i * kSerialEntryBytes, copy, kSerialEntryBytes);
            return 0;
        }
        std::memcpy(entries + EntryIndex(index) * kSerialEntryBytes, copy, kSerialEntryBytes);
        return EntryIndex(index);
    };
    const int ptz = paste(m_ptz, m_ptzCopy, m_ui->m_cmbChannel->currentIndex());
    ShowPtzPasted(PtzEntry(ptz));
    m_bRs485Part = true;
    if (m_bRs485PerChannel)
        StructToWinData(paste(m_rs485, m_rs485Copy, m_ui->m_cmbChannel2->currentIndex()));
    else
        StructToWinData(0);
    m_bRs485Part = false;
}

CConfigureBase *CreatePtzCfgWidget(QWidget *window, int code)
{
    return new CPtzCfgWidget(window, code);
}

} // namespace wdconf
