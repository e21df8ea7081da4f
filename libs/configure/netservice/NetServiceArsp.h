#pragma once

#include "NetServiceEntrySelector.h"
#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wdconf {

constexpr int kNsArspEntries = 5;
constexpr int kNsArspTypeText = 67;
constexpr int kNsArspText = 64;

struct RQ_NetARSPConfig {
    uint8_t enable;
    char typeName[kNsArspTypeText];
    int32_t interval;
    uint8_t reserved1[64];
    char serverName[kNsArspText];
    uint8_t reserved2[4];
    int32_t tcpPort;
    char userName[kNsArspText];
    char password[kNsArspText];
    uint8_t reserved3[4];
    int32_t httpPort;
};

struct RQ_NetARSPConfigAll {
    RQ_NetARSPConfig entries[kNsArspEntries];
};

static_assert(sizeof(RQ_NetARSPConfig) == 344 && offsetof(RQ_NetARSPConfig, serverName) == 136 &&
                  offsetof(RQ_NetARSPConfig, tcpPort) == 204 && offsetof(RQ_NetARSPConfig, httpPort) == 340,
              "ARSP entry");
static_assert(sizeof(RQ_NetARSPConfigAll) == kNsArspBytes, "ARSP record");

class Ui_NetServiceArsp {
public:
    QWidget *widget = nullptr;
    QLabel *m_type_lb = nullptr;
    QComboBox *m_type_combobox = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_hostip_lb = nullptr;
    QLineEdit *m_hostip_le = nullptr;
    QLabel *m_hostport_lb = nullptr;
    QSpinBox *m_spTcpPort = nullptr;
    QLabel *label = nullptr;
    QLabel *m_httpport_lb = nullptr;
    QSpinBox *m_spHttpPort = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *m_interval_lb = nullptr;
    QLineEdit *m_interval_le = nullptr;
    QLabel *m_usernam_lb = nullptr;
    QLineEdit *m_username_le = nullptr;
    QLabel *m_pwd_lb = nullptr;
    QLineEdit *m_pwd_le = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;

    void setupUi(QWidget *NetServiceArsp);
};

// The device's ARSP servers: five entries by server type; entries of type
// exactly "None" are free slots and not offered.
class NetServiceArsp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_NetARSPConfigAll;
    explicit NetServiceArsp(QWidget *parent);
    ~NetServiceArsp() override;

    void InitUi();
    void SetCfg(const RQ_NetARSPConfigAll &record);
    void UpdateArspType(int entry);
    void SaveConfig(int entry);
    void SetEnable(bool on);

    Ui_NetServiceArsp ui;
    RQ_NetARSPConfigAll m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_change_typecombox(int index);
    void slot_click_save();
    void slot_click_cancel();

private:
    // The entry listed as number `entry`: the first one carrying its name.
    RQ_NetARSPConfig *EntryOf(int entry);

    NsEntrySelector m_selector;
    std::map<int, QByteArray> m_names;
};

} // namespace wdconf
