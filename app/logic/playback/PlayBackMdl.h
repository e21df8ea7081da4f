#pragma once

#include "PlaybackSession.h"
#include "ProcessBase.h"

#include <KQSDKRecords.h>

#include <map>
#include <mutex>
#include <string>

// The playback module (id 3): record searches (402) and playback and
// downloads of recordings kept on devices (403-408). Requests carry a query
// or play id; the conditions and play records are in the playback store.
// Each running stream is a CPlaybackSession keyed by its device channel
// ("device:channel"); the module owns them. The streams' reports become
// notification 7 to the application.
class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    // clock: seconds since 1970 for the streams (null: the system clock).
    explicit CPlayBackMdl(CProcessBase *hub, CPlaybackSession::Clock clock = CPlaybackSession::Clock());
    // Stops every stream; no record-search answer arrives afterwards.
    ~CPlayBackMdl() override;

    void OnRuntimeNotify(EnumPBNotifyType type, CPlaybackSession *session, int value) override;

    // The stream of a device channel, or null (tests).
    CPlaybackSession *Session(int64_t devId, int channel);
    // Pokes the stream of a device channel (CPlaybackSession::Poke), which
    // is not stopped meanwhile; false without one.
    bool WakeStream(int64_t devId, int channel);
    size_t SessionCount();

    // The record-search callback; user is the module's callback token with
    // the parking key in a record of its own.
    static void RecordQueryCallback(const RQ_RECORD_INFO *records, int count, unsigned long user);

protected:
    int DealWithOneRequest(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &) override { return -1; }
    int DealWithOneResponse(Logic_Msg &, Logic_Msg &) override { return -1; }

private:
    int QueryRecord(Logic_Msg &msg);
    int StartPlayback(Logic_Msg &msg);
    int StopPlayback(Logic_Msg &msg);
    int PausePlayback(Logic_Msg &msg);
    int SeekPlayback(Logic_Msg &msg);
    int ControlPlayback(Logic_Msg &msg);
    int ChangeShowType(Logic_Msg &msg);
    int AnswerNow(Logic_Msg &msg, int result);
    void OnQueryRecordBack(uint32_t parkKey, const RQ_RECORD_INFO *records, int count);

    static std::string Key(int64_t devId, int channel);
    // The device and channel of a play id in the store of the kind's family
    // (file kinds 0 and 2, time kinds otherwise); false when not stored.
    static bool PlayTarget(int32_t playId, int32_t kind, int64_t &devId, int &channel);
    CPlaybackSession *FindSession(int64_t devId, int channel);

    const CPlaybackSession::Clock m_clock;
    unsigned long m_token = 0;
    std::mutex m_streamMutex;
    std::map<std::string, CPlaybackSession *> m_streams;
};
