#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceEmail;

constexpr int kEmailTextBytes = 64;
constexpr int kEmailAddressBytes = 32;
constexpr int kEmailReceivers = 5;

struct RQ_NetEmailConfig {
    uint8_t enable;
    uint8_t reserved1[3];
    char serverName[kEmailTextBytes];
    uint8_t reserved2[4];
    int32_t port;
    char userName[kEmailTextBytes];
    char password[kEmailTextBytes];
    uint8_t reserved3[4];
    uint8_t useSsl;
    char sender[kEmailAddressBytes];
    char receivers[kEmailReceivers][kEmailAddressBytes];
    char title[kEmailTextBytes];
    uint8_t reserved4[59];
};

static_assert(sizeof(RQ_NetEmailConfig) == kNsEmailBytes && offsetof(RQ_NetEmailConfig, useSsl) == 208 &&
                  offsetof(RQ_NetEmailConfig, receivers) == 241 && offsetof(RQ_NetEmailConfig, title) == 401,
              "e-mail record");

// The mail the device sends: server, port and SSL, the login, the sender,
// up to five receivers edited as one line separated by ";", and the title.
class NetServiceEmail : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetEmailConfig;
    explicit NetServiceEmail(QWidget *parent);
    ~NetServiceEmail() override;

    void InitUi();
    void SetCfg(const RQ_NetEmailConfig &record);
    void SetEnable(bool on);

    std::unique_ptr<Ui_NetServiceEmail> ui;
    RQ_NetEmailConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    // Refuses a receiver line the record cannot hold (more than five slots'
    // worth, or an address over 31 bytes) with a message, and stays open.
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
