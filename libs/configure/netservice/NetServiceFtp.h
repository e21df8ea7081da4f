#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wdconf {

constexpr int kFtpTextBytes = 64;
constexpr int kFtpDirectoryBytes = 260;

struct RQ_FtpServerConfig {
    uint8_t enable;
    uint8_t reserved1[3];
    char serverName[kFtpTextBytes];
    uint8_t reserved2[4];
    int32_t port;
    char userName[kFtpTextBytes];
    char password[kFtpTextBytes];
    uint8_t anonymous;
    uint8_t reserved3[3];
    char directory[kFtpDirectoryBytes];
    int32_t fileLength;
};

static_assert(sizeof(RQ_FtpServerConfig) == kNsFtpBytes && offsetof(RQ_FtpServerConfig, port) == 72 &&
                  offsetof(RQ_FtpServerConfig, anonymous) == 204 &&
                  offsetof(RQ_FtpServerConfig, directory) == 208 &&
                  offsetof(RQ_FtpServerConfig, fileLength) == 468,
              "FTP record");

class Ui_NetServiceFtp {
public:
    QWidget *widget = nullptr;
    QLabel *m_enable_lb = nullptr;
    QCheckBox *m_enable_checkbox = nullptr;
    QLabel *m_server_lb = nullptr;
    QLineEdit *m_server_le = nullptr;
    QLabel *m_port_lb = nullptr;
    QSpinBox *m_spinBox_Port = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *m_username_lb = nullptr;
    QLineEdit *m_username_le = nullptr;
    QLabel *m_pwd_lb = nullptr;
    QLineEdit *m_pwd_le = nullptr;
    QCheckBox *m_anonymous_checkbox = nullptr;
    QLabel *m_filelen_lb = nullptr;
    QLineEdit *m_filelen_le = nullptr;
    QLabel *label = nullptr;
    QLabel *m_dir_lb = nullptr;
    QLineEdit *m_dir_le = nullptr;
    QPushButton *m_save_btn = nullptr;
    QPushButton *m_cancel_btn = nullptr;

    void setupUi(QWidget *NetServiceFtp);
};

// The FTP server the device uploads to: on or off, server and port, the
// login or anonymous, directory and file length in megabytes.
class NetServiceFtp : public CTitleDialog {
    Q_OBJECT
public:
    using Record = RQ_FtpServerConfig;
    explicit NetServiceFtp(QWidget *parent);
    ~NetServiceFtp() override;

    void InitUi();
    void SetCfg(const RQ_FtpServerConfig &record);
    void SaveCfg();
    void SetEnable(bool on);

    Ui_NetServiceFtp ui;
    RQ_FtpServerConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_enable_anonymity(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
