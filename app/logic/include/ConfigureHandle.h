#pragma once

#include "AppReceivers.h"
#include "GuiToken.h"
#include "LoginInfo.h"

#include <ConfigCodes.h>
#include <KQSDKRecords.h>

#include <QObject>

#include <cstdint>

// The digital channels of a TV-wall decoder, the record of configuration
// code 49 (RQ_CFG_DIGITAL_CHANNELS) as bytes. Only the plug-in and the
// TV-wall page read its fields.
struct RQ_DIGI_CH_TOUR_CFG
{
    unsigned char bytes[sizeof(RQ_CFG_DIGITAL_CHANNELS)];
};
static_assert(sizeof(RQ_DIGI_CH_TOUR_CFG) == sizeof(RQ_CFG_DIGITAL_CHANNELS),
              "RQ_DIGI_CH_TOUR_CFG is the code-49 record the configuration module reads and writes");

// What the configuration handle calls on the main window and the monitor
// handle; the main window implements it.
class IConfigureHost
{
public:
    virtual ~IConfigureHost() = default;
    // Hands a message to the logic; a request's sequence number is written
    // into msg.seq (the main window's one send path).
    virtual void SendLogicMsg(Inner_Msg &msg) = 0;
    // Sets the tree icon of a device's channel or alarm output; devItem is
    // the device's item as its record's treeItemToken keeps it.
    virtual void SetChannelImage(TreeItemToken devItem, int number, int image, bool ipCamera, bool alarm) = 0;
    // Asks the monitor handle to log the device in (request 202).
    virtual void LoginDevice(long devId) = 0;
};

// The user-interface side of the configuration and PTZ module: builds the
// configuration requests and turns the answers of a few types into signals.
// Request methods run on the caller's thread and only queue; OnLogicMsgAck
// runs on the application message thread, which emits the signals (receivers
// on the GUI thread get them queued).
class CConfigureHandle : public QObject, public IConfigureHandleReceiver
{
    Q_OBJECT

public:
    // The handle, created on first use.
    static CConfigureHandle *Instance();
    // Destroys it; nothing when none exists. No thread may still use it.
    static void Uninstance();

    // Where requests and icon changes go; null drops them. Set before use.
    void SetHost(IConfigureHost *host) { m_host = host; }

    // Methods returning a number return the sequence number of the request
    // they sent (0 when no host takes it).
    // Reads a configuration code of a channel into out (size bytes); in may
    // carry the condition of the read.
    uint32_t GetDevConfigure(long devId, int channel, long code, void *out, void *in, unsigned long size);
    uint32_t SetDevConfigure(long devId, int channel, long code, void *record, unsigned long size);
    void GetChannelName(unsigned long devId);
    // The caller's record must outlive the answer.
    void getDigiChTour(unsigned long devId, unsigned long channel, RQ_DIGI_CH_TOUR_CFG *record);
    void setDigiChTour(unsigned long devId, unsigned long channel, RQ_DIGI_CH_TOUR_CFG *record);
    void DealLinkWall(unsigned long sourceDevId, unsigned int sourceChannel, unsigned long decoderId,
                      unsigned int decoderChannel);
    void getDecorderScreenDiv(unsigned long devId);
    void setDecorderScreenDiv(unsigned long devId, int mode, int screen);
    void SendIOControl(long devId, int output, int ioType, bool on);
    void ChangeDeviceNetInfo(const RQ_NET_CONFIGURE &net, const LOGININFO &login);
    void ChangeOverNetDeviceNetInfo(const RQ_CONFIG_NET_COMMON &net, const LOGININFO &login);
    // Asks every plug-in that can to search the local network; the results
    // come as search notifications (MSG_SEARCH_RESULT). False when no host
    // takes the request, so that nothing will answer.
    bool SearchDevices();
    // Reads the decoder's screen division, then announces the login.
    void deviceLogined(long devId);
    void LoginDevice(long devId);
    void getDecorderCfgInfo() {}

    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;

signals:
    void sig_deviceLogined(long devId);
    void sig_RefreshChannelName(long devId);
    void updateDigiChTourCfg(bool ok);
    void digiChTourSeted(bool ok);
    void refreshDecodeScreenDiv(ulong devId);
    void updateCfgInfo();
    void linkWallResponse(bool ok);

private:
    CConfigureHandle() = default;
    ~CConfigureHandle() override = default;

    // Zeroed request of a type.
    static Inner_Msg Request(int32_t type, int64_t devId);
    uint32_t Send(Inner_Msg &msg);
    void SendWithLogin(int32_t type, const void *record, size_t size, const LOGININFO &login);

    IConfigureHost *m_host = nullptr;
};
