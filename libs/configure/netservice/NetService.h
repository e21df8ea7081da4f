#pragma once

#include "ConfigureBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QListWidgetItem;

namespace wdconf {

class Ui_NetService;

// Which buffer of the page a service uses; NTP serves two list entries.
enum NetServiceBuffer : int {
    NS_BUF_IPFILTER,
    NS_BUF_DDNS_FUNCTIONS,
    NS_BUF_DDNS,
    NS_BUF_EMAIL,
    NS_BUF_NTP,
    NS_BUF_PPPOE,
    NS_BUF_ARSP,
    NS_BUF_3G,
    NS_BUF_MOBILE,
    NS_BUF_UPNP,
    NS_BUF_FTP,
    NS_BUF_WIFI,
    NS_BUF_ALARM_CENTER,
    NS_BUF_RTSP,
    NS_BUF_CLOUD_ID,
    NS_BUF_CLOUD_SERVICE,
    NS_BUF_SECOND_CLOUD,
    NS_BUF_COUNT,
};

constexpr int kNsAbilityEntries = CFG_SERVICE_ENTRIES;

// The network services the device offers (code 48). Each service is read
// when its entry is opened; an accepted dialog that changed the record marks
// the service, and Save writes every marked one with one message. GUI thread.
class NetService : public CConfigureBase {
    Q_OBJECT
public:
    NetService(QWidget *parent, int code);
    explicit NetService(QWidget *parent);
    ~NetService() override;

    void UpdatePages() override;
    QString EntryName(long code, int channel) const override;
    void InitUi() override;
    void InitData();

    Ui_NetService &Form() { return *m_ui; }
    bool Changed(int index) const { return index >= 0 && index < kNsAbilityEntries && m_changed[index] != 0; }
    const std::vector<unsigned char> &Buffer(int buffer) const { return m_buffers[buffer]; }

public slots:
    void slot_item_dbclicked(QListWidgetItem *item);
    void slot_refresh();
    void slot_save();

private:
    int32_t m_ability[kNsAbilityEntries] = {};
    static_assert(sizeof m_ability == sizeof(RQ_CFG_SERVICE_ABILITY), "the service list");
    unsigned char m_changed[kNsAbilityEntries] = {};
    bool m_cloudIdVariant = false;
    bool m_cloudServiceVariant = false;
    std::array<std::vector<unsigned char>, NS_BUF_COUNT> m_buffers;
    std::unique_ptr<Ui_NetService> m_ui;
};

// The factory's creator for the network services page.
CConfigureBase *CreateNetServicePage(QWidget *window, int code);

} // namespace wdconf
