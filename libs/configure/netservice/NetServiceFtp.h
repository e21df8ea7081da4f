/*
 * Gives the byte layout of the device's FTP record and the dialog that edits a copy of it. The
 * dialog copies the record whole with memcpy, so the struct must match the device's layout byte
 * for byte.
 */
#pragma once

#include "NetServiceRecords.h"
#include "frame/TitleDialog.h"

#include <memory>

namespace wdconf {

class Ui_NetServiceFtp;

constexpr int kFtpTextBytes = 64;
constexpr int kFtpDirectoryBytes = 260;

// The reserved bytes are named so that they travel back unchanged with the copy.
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

// Pins the layout at compile time: port at 72, after 4 + 64 + 4 bytes, and fileLength at 468,
// after the 260 directory bytes from 208.
static_assert(sizeof(RQ_FtpServerConfig) == kNsFtpBytes && offsetof(RQ_FtpServerConfig, port) == 72 &&
                  offsetof(RQ_FtpServerConfig, anonymous) == 204 &&
                  offsetof(RQ_FtpServerConfig, directory) == 208 &&
                  offsetof(RQ_FtpServerConfig, fileLength) == 468,
              "FTP record");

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

    std::unique_ptr<Ui_NetServiceFtp> ui;
    RQ_FtpServerConfig m_cfg;

public slots:
    void slot_click_enable_checkbox(bool checked);
    void slot_click_enable_anonymity(bool checked);
    void slot_click_save();
    void slot_click_cancel();
};

} // namespace wdconf
