#pragma once

#include "ProcessBase.h"

#include <MyThread.h>

#include <array>
#include <cstdint>

class CNetSDKMoudle;

// The configuration and PTZ module (id 4): PTZ commands with the device
// store's preset, cruise and PTZ-state caches kept in step, configuration
// codes passed to the device's NetSDK plug-in unchanged, the TV-wall decoder
// (digital channels, screen division, camera links), alarm outputs, network
// changes, clock sync, and the LAN search over every loaded NetSDK plug-in.
//
// Requests run on the module thread and are answered there (or, for an
// offline device's extended PTZ and encode requests, after the login module
// has answered the login it was sent). Search threads run beside it.
class CConfigureMdl : public CProcessBase
{
public:
    // Search threads; a search over more loaded plug-ins than this answers
    // the rest as failed.
    static constexpr int kSearchSlots = 10;
    // Entries and wait of one plug-in's LAN search.
    static constexpr int kSearchEntries = 100;
    static constexpr unsigned long kSearchWaitMs = 5000;

    explicit CConfigureMdl(CProcessBase *hub);
    // Waits for every search thread that still runs (each is bounded by the
    // plug-in's search wait). The module's own thread must have been stopped.
    ~CConfigureMdl() override;
    // The LAN search threads, which end on their own after their wait.
    bool StopHelperThreads(const ThreadsLeftBehind::Budget &budget) override;

protected:
    int DealWithOneRequest(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &msg) override;
    int DealWithOneResponse(Logic_Msg &response, Logic_Msg &request) override;

private:
    struct SearchArg
    {
        CConfigureMdl *module = nullptr;
        CNetSDKMoudle *plugin = nullptr;
    };

    // Sends the answer of a request with every field as it came.
    void Answer(const Logic_Msg &request, int result, int32_t param);
    void Answer(const Logic_Msg &request, int result) { Answer(request, result, request.msg.param); }

    int DealPtzList(const Logic_Msg &msg);
    int DealPresetChange(const Logic_Msg &msg);
    int DealCruiseChange(const Logic_Msg &msg);
    int DealPtzMove(const Logic_Msg &msg);
    // Extended PTZ functions and encode settings: parked while the device
    // is offline.
    int DealParkable(const Logic_Msg &msg);
    int DealPtzFunction(const Logic_Msg &msg);
    int DealEncodeConfig(const Logic_Msg &msg);
    int DealDevConfig(const Logic_Msg &msg);
    int DealChannelName(const Logic_Msg &msg);
    int DealDigitalChannels(const Logic_Msg &msg);
    int DealLinkWall(const Logic_Msg &msg);
    int DealScreenDivision(const Logic_Msg &msg);
    int DealIoControl(const Logic_Msg &msg);
    int DealNetInfo(const Logic_Msg &msg);
    int DealOverNetInfo(const Logic_Msg &msg);
    void DealSynTime(int64_t devId);

    void SearchDevices();
    void StartSearch(int slot, CNetSDKMoudle *plugin);
    void SendSearchResult(int result, int channel, int param);
    static unsigned long SearchThreadFunc(void *user);

    std::array<CMyThread, kSearchSlots> m_search;
    std::array<SearchArg, kSearchSlots> m_searchArgs;
};
