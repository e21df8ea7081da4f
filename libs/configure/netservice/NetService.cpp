/*
 * Lists the network services a device offers and lets the user edit each one in its own dialog.
 * The table kNsRows ties a list entry to its read and write code, its buffer, its change mark and
 * the function that runs its dialog. A double click reads the record into the page's buffer and
 * runs the dialog on a copy; an accepted, changed copy replaces the buffer and sets the mark. Save
 * later sends the buffers of the marked entries. Records can hold passwords, so buffers and
 * temporary copies are wiped after use.
 */
#include "NetService.h"

#include "ui_NetService.h"

#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService3G.h"
#include "NetServiceAlarmCenter.h"
#include "NetServiceArsp.h"
#include "NetServiceDDNS.h"
#include "NetServiceDNCloud.h"
#include "NetServiceEmail.h"
#include "NetServiceFtp.h"
#include "NetServiceIPFilter.h"
#include "NetServiceLTCloud.h"
#include "NetServiceMobile.h"
#include "NetServiceNtp.h"
#include "NetServicePPPOE.h"
#include "NetServiceRtsp.h"
#include "NetServiceUpnp.h"
#include "NetServiceWifi.h"
#include "NetServiceXMWst.h"
#include "PageHelpers.h"

#include <QListWidget>
#include <QToolButton>

#include <cstring>
#include <type_traits>
#include <utility>

namespace wdconf {

// Writes through a volatile pointer because a compiler may drop a plain memset on memory that is
// about to be released. A size of 0 touches nothing, so an empty vector may be passed.
void NsWipe(void *buffer, size_t size)
{
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(buffer);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

namespace {

// Runs a service's dialog on a copy of the page's record; true and the
// dialog's copy when it ended accepted.
using NsDialogRunner = bool (*)(QWidget *page, const std::vector<unsigned char> &record,
                                std::vector<unsigned char> &result);

// Runs the filled dialog; after OK its record goes to result and the
// dialog's copy is wiped.
template <typename Dialog>
bool NsExecInto(Dialog &dialog, std::vector<unsigned char> &result)
{
    // A dialog that was not accepted leaves result as it came, which is empty when the page calls.
    if (ConfModalRunner().Exec(dialog) != QDialog::Accepted)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&dialog.m_cfg);
    result.assign(bytes, bytes + sizeof dialog.m_cfg);
    NsWipe(&dialog.m_cfg, sizeof dialog.m_cfg);
    return true;
}

template <typename Dialog>
bool NsRunDialog(QWidget *page, const std::vector<unsigned char> &record, std::vector<unsigned char> &result)
{
    using Record = std::remove_reference_t<decltype(std::declval<Dialog &>().m_cfg)>;
    // The record travels as raw bytes in both directions, which C++ allows only for trivially
    // copyable types.
    static_assert(std::is_trivially_copyable<Record>::value, "service records are plain bytes");
    Record copy;
    // Copies the full size of the dialog's record whatever the vector's length, so the buffer
    // named in the table row must be at least that large.
    std::memcpy(&copy, record.data(), sizeof copy);
    Dialog dialog(page);
    dialog.SetCfg(copy);
    NsWipe(&copy, sizeof copy);
    return NsExecInto(dialog, result);
}

// DDNS takes the supported types as well; only its settings come back.
template <>
bool NsRunDialog<NetServiceDDNS>(QWidget *page, const std::vector<unsigned char> &record,
                                 std::vector<unsigned char> &result)
{
    // The cast holds because the page passes itself as the parent. The supported types must be in
    // the page's buffer before the dialog runs; slot_item_dbclicked() stores them there first.
    const std::vector<unsigned char> &types = static_cast<NetService *>(page)->Buffer(NS_BUF_DDNS_FUNCTIONS);
    RQ_DDNSServiceFunction functions;
    RQ_NetDDNSConfigALL copy;
    std::memcpy(&functions, types.data(), sizeof functions);
    std::memcpy(&copy, record.data(), sizeof copy);
    NetServiceDDNS dialog(page);
    dialog.SetCfg(functions, copy);
    NsWipe(&copy, sizeof copy);
    return NsExecInto(dialog, result);
}

// The index is the list entry, while flag is the mark an accepted change sets. Save looks a row up
// by the mark's number, so flag must name an entry whose row writes the same buffer. Entry 4 shows
// this: it never writes itself but sets mark 5, and row 5 then sends the shared NTP buffer with
// code 121.
struct NsServiceRow {
    int index;
    const char *key;
    int firstRead; // a read into its own buffer before the service's (DDNS functions), else 0
    int code;      // read, and written unless writes is false
    bool writes;
    int buffer;
    int flag;
    NsDialogRunner run;
};

// Index 27 has two rows, chosen by the device's cloud variant.
const NsServiceRow kNsRows[] = {
    {0, QT_TR_NOOP("ConfigNet.IPSetting"), 0, 111, true, NS_BUF_IPFILTER, 0, &NsRunDialog<NetServiceIPFilter>},
    {2, QT_TR_NOOP("ConfigNet.DDNS"), 112, 113, true, NS_BUF_DDNS, 2, &NsRunDialog<NetServiceDDNS>},
    {3, QT_TR_NOOP("ConfigNet.EmailConfig"), 0, 114, true, NS_BUF_EMAIL, 3, &NsRunDialog<NetServiceEmail>},
    {4, QT_TR_NOOP("ConfigNet.MulticastConfig"), 0, 121, false, NS_BUF_NTP, 5, &NsRunDialog<NetServiceNtp>},
    {5, QT_TR_NOOP("ConfigNet.NtpConfig"), 0, 121, true, NS_BUF_NTP, 5, &NsRunDialog<NetServiceNtp>},
    {6, QT_TR_NOOP("ConfigNet.PPPoE"), 0, 122, true, NS_BUF_PPPOE, 6, &NsRunDialog<NetServicePPPOE>},
    {8, QT_TR_NOOP("ConfigNet.ARSPConfig"), 0, 115, true, NS_BUF_ARSP, 8, &NsRunDialog<NetServiceArsp>},
    {9, QT_TR_NOOP("ConfigNet.Wireless"), 0, 118, true, NS_BUF_3G, 9, &NsRunDialog<NetService3G>},
    {10, QT_TR_NOOP("ConfigNet.MobileConfig"), 0, 117, true, NS_BUF_MOBILE, 10, &NsRunDialog<NetServiceMobile>},
    {11, QT_TR_NOOP("ConfigNet.UPNP"), 0, 116, true, NS_BUF_UPNP, 11, &NsRunDialog<NetServiceUpnp>},
    {12, QT_TR_NOOP("ConfigNet.FTP"), 0, 125, true, NS_BUF_FTP, 12, &NsRunDialog<NetServiceFtp>},
    {13, QT_TR_NOOP("ConfigNet.Wifi"), 0, 119, true, NS_BUF_WIFI, 13, &NsRunDialog<NetServiceWifi>},
    {14, QT_TR_NOOP("ConfigNet.AlarmCenter"), 0, 126, true, NS_BUF_ALARM_CENTER, 14,
     &NsRunDialog<NetServiceAlarmCenter>},
    {19, QT_TR_NOOP("ConfigNet.RTSP"), 0, 124, true, NS_BUF_RTSP, 19, &NsRunDialog<NetServiceRtsp>},
    {27, QT_TR_NOOP("ConfigNet.QRNELL"), 0, 127, true, NS_BUF_CLOUD_ID, 27, &NsRunDialog<NetServiceXMWst>},
    {27, QT_TR_NOOP("ConfigNet.CloudConfig"), 0, 128, true, NS_BUF_CLOUD_SERVICE, 27, &NsRunDialog<NetServiceDNCloud>},
    {28, QT_TR_NOOP("ConfigNet.CloudConfig"), 0, 129, true, NS_BUF_SECOND_CLOUD, 28, &NsRunDialog<NetServiceLTCloud>},
};

// The sizes stand in the order of NetServiceBuffer. A buffer added to the enum needs its size at
// the same position, or the later ones get the wrong length.
const size_t kNsBufferBytes[NS_BUF_COUNT] = {
    sizeof(RQ_NetIPFilterCfg), kNsDdnsFunctionBytes, kNsDdnsBytes,     kNsEmailBytes,        sizeof(RQ_NetNTPConfig),
    kNsPppoeBytes,    kNsArspBytes,         kNs3gBytes,       kNsMobileBytes,       sizeof(RQ_NetUPNPConfig),
    kNsFtpBytes,      kNsWifiBytes,         kNsAlarmCenterBytes, sizeof(RQ_NetRTSPConfig), kNsCloudIdBytes,
    kNsCloudServiceBytes,  kNsSecondCloudBytes,
};

} // namespace

// The buffers get their sizes here, and later code only wipes them or swaps in vectors of equal
// size, so the dialogs can rely on the length.
NetService::NetService(QWidget *parent) : CConfigureBase(parent), m_ui(std::make_unique<Ui_NetService>())
{
    m_ui->setupUi(this);
    for (int b = 0; b < NS_BUF_COUNT; ++b)
        m_buffers[b].assign(kNsBufferBytes[b], 0);
}

NetService::NetService(QWidget *parent, int code) : NetService(parent)
{
    // The page's own ability array is the parameter block of its code, so the list needs no
    // separate copy before UpdatePages() reads it.
    m_nCmd = code;
    m_pParam = m_ability;
    // The service list comes in two sizes: the host lends this page's.
    m_nLength = sizeof m_ability;
    InitUi();
    InitData();
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, &NetService::slot_refresh);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, &NetService::slot_save);
}

NetService::~NetService()
{
    // The buffers hold service passwords.
    for (auto &buffer : m_buffers)
        NsWipe(buffer.data(), buffer.size());
}

void NetService::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.NetService"));
    m_ui->m_service_list->clear();
    verticalLayout->addWidget(m_ui->widget);
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
    // The unique connection keeps a repeated InitUi() from connecting the slot twice, which would
    // open the dialog twice for one double click.
    connect(m_ui->m_service_list, &QListWidget::itemDoubleClicked, this, &NetService::slot_item_dbclicked,
            Qt::UniqueConnection);
}

void NetService::InitData()
{
    for (int b : {NS_BUF_IPFILTER, NS_BUF_DDNS_FUNCTIONS, NS_BUF_DDNS, NS_BUF_EMAIL, NS_BUF_ARSP, NS_BUF_UPNP,
                  NS_BUF_MOBILE, NS_BUF_3G, NS_BUF_WIFI, NS_BUF_NTP, NS_BUF_PPPOE, NS_BUF_CLOUD_ID, NS_BUF_CLOUD_SERVICE,
                  NS_BUF_SECOND_CLOUD})
        NsWipe(m_buffers[b].data(), m_buffers[b].size());
}

// Rebuilds the list from the ability array. The change marks are dropped with the old list, so
// edits not yet saved are no longer sent.
void NetService::UpdatePages()
{
    std::memset(m_changed, 0, sizeof m_changed);
    m_ui->m_service_list->clear();
    for (int index = 0; index < kNsAbilityEntries; ++index) {
        if (m_ability[index] == 0 && index != 27)
            continue;
        const char *key = nullptr;
        if (index == 27) {
            // A value of 1 selects the row with code 127 and 0 the row with code 128. With any
            // other value both flags are false and the entry is not listed.
            m_cloudIdVariant = m_ability[27] == 1;
            m_cloudServiceVariant = m_ability[27] == 0;
            // Entry 27 chooses the cloud variant by its value: 0 is a variant too.
            key = m_cloudIdVariant ? QT_TR_NOOP("ConfigNet.QRNELL") : m_cloudServiceVariant ? QT_TR_NOOP("ConfigNet.CloudConfig") : nullptr;
        } else {
            for (const NsServiceRow &row : kNsRows)
                if (row.index == index) {
                    key = row.key;
                    break;
                }
        }
        // An entry the device offers but the table does not know is left out, so the list never
        // shows a service without a dialog.
        if (!key)
            continue;
        // The item's type is its ability index.
        new QListWidgetItem(ConfTr(key), m_ui->m_service_list, index);
    }
}

namespace {

// Finds the table row of an entry, or null. For entry 27 the index alone is ambiguous, so the code
// decides between its two rows; UpdatePages() sets at most one of the two flags.
const NsServiceRow *NsRowFor(int index, bool cloudId, bool cloudService)
{
    if (index == 27) {
        if (!cloudId && !cloudService)
            return nullptr;
        for (const NsServiceRow &row : kNsRows)
            if (row.index == 27 && row.code == (cloudId ? 127 : 128))
                return &row;
        return nullptr;
    }
    for (const NsServiceRow &row : kNsRows)
        if (row.index == index)
            return &row;
    return nullptr;
}

} // namespace

// Reads the chosen service afresh, runs its dialog and keeps an accepted change in the page.
// Nothing is sent to the device before slot_save().
void NetService::slot_item_dbclicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const NsServiceRow *row = NsRowFor(item->type(), m_cloudIdVariant, m_cloudServiceVariant);
    const QString readError = ConfTr("Config.tip.Get param error!");
    if (!row) {
        ConfMessage(readError);
        return;
    }
    // Reads go to scratch buffers: a failed read leaves the page's record,
    // and so what Save would write, as it was.
    std::vector<unsigned char> functions;
    // Only the DDNS row has a first read. It waits in its own scratch buffer until the second read
    // has succeeded as well.
    if (row->firstRead) {
        functions.assign(m_buffers[NS_BUF_DDNS_FUNCTIONS].size(), 0);
        if (FetchRecord(row->firstRead, -1, nullptr, functions.data(), 0, OnFailure::KeepEarlierRead) != 0) {
            NsWipe(functions.data(), functions.size());
            ConfMessage(readError);
            return;
        }
    }
    std::vector<unsigned char> scratch(m_buffers[row->buffer].size(), 0);
    if (FetchRecord(row->code, -1, nullptr, scratch.data(), 0, OnFailure::KeepEarlierRead) != 0) {
        NsWipe(scratch.data(), scratch.size());
        NsWipe(functions.data(), functions.size());
        ConfMessage(readError);
        return;
    }
    // Both reads have succeeded here, so the supported types and the settings are replaced
    // together and never come from different attempts.
    if (row->firstRead) {
        NsWipe(m_buffers[NS_BUF_DDNS_FUNCTIONS].data(), m_buffers[NS_BUF_DDNS_FUNCTIONS].size());
        m_buffers[NS_BUF_DDNS_FUNCTIONS].swap(functions);
        NsWipe(functions.data(), functions.size());
    }
    std::vector<unsigned char> &buffer = m_buffers[row->buffer];
    // The old bytes are wiped before the swap, so the storage handed to scratch no longer holds a
    // password.
    NsWipe(buffer.data(), buffer.size());
    buffer.swap(scratch);
    NsWipe(scratch.data(), scratch.size());

    std::vector<unsigned char> result;
    // OK alone does not mark the service: the bytes must differ from what was read, so opening a
    // dialog and confirming it unchanged causes no write. The size check keeps the buffer's fixed
    // length.
    if (row->run(this, buffer, result) && result.size() == buffer.size() && result != buffer) {
        NsWipe(buffer.data(), buffer.size());
        buffer.swap(result);
        m_changed[row->flag] = 1;
    }
    // After OK without a change result still holds the full record, so it is wiped on this path
    // too.
    NsWipe(result.data(), result.size());
}

void NetService::slot_refresh() { slot_GetDevConfig(1); }

void NetService::slot_save()
{
    // The marks belong to the list as read: without it nothing is sent.
    if (!SaveAllowed(m_nCmd, -1))
        return;
    QStringList failed;
    bool reboot = false;
    bool saved = false;
    bool unread = false;
    // Walks the marks, not the list items. Each marked entry is sent on its own, and a failure
    // does not stop the ones after it.
    for (int index = 0; index < kNsAbilityEntries; ++index) {
        if (!m_changed[index])
            continue;
        const NsServiceRow *row = NsRowFor(index, m_cloudIdVariant, m_cloudServiceVariant);
        if (!row || !row->writes)
            continue;
        const int result = SaveRecord(row->code, -1, m_buffers[row->buffer].data());
        // Tested before the general error case, so a record that counts as not read is not listed
        // among the failed services.
        if (result == kConfResultNotRead) {
            unread = true;
        } else if (result < 0) {
            failed << ConfTr(row->key);
        } else {
            saved = true;
            // Entries 19 and 28 ask for a reboot, and only once their write has succeeded.
            reboot = reboot || index == 19 || index == 28;
        }
    }
    // One message covers the whole run, and failures come first: if entry 19 is saved and entry 3
    // fails, only the failure is shown. With no entry marked the success text appears; if unread
    // records were the only outcome, nothing is shown here.
    if (!failed.isEmpty())
        ConfMessage(ConfTr("Error.SetConfigFail") +
                    failed.join(QLatin1Char(',')));
    else if (reboot)
        ConfMessage(ConfTr("ConfigNet.NeedReboot"));
    else if (saved || !unread)
        ConfMessage(ConfTr("Error.SaveSuccess"));
}

QString NetService::EntryName(long code, int channel) const
{
    // Matching the first read as well gives codes 112 and 113 the same DDNS name. Other codes are
    // left to the base class.
    for (const NsServiceRow &row : kNsRows)
        if (row.code == code || row.firstRead == code)
            return ConfTr(row.key);
    return CConfigureBase::EntryName(code, channel);
}

CConfigureBase *CreateNetServicePage(QWidget *window, int code)
{
    return new NetService(window, code);
}

} // namespace wdconf
