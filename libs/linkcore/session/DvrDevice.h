#pragma once
// One logged-in device: its main connection, its sub-connections and the
// tables of its open channels. Reference-counted: the manager's device list
// holds one reference, every API call and every frame delivery another.

#include "protocol/DvrRecords.h"
#include "session/ChannelParams.h"

#include <mortar/AtomicCount.h>
#include <mortar/OSEvent.h>
#include <mortar/ReadWriteMutex.h>
#include <mortar/ThreadReaper.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class CDvrChannel;
class CTcpSocket;

// The 72-word information block the login fills (words 0, 1 and 7); a text
// may follow from word 8 on.
struct DvrDeviceInfo {
    uint32_t words[72] = {};
};

class CDvrDevice {
public:
    // (device, user): the main connection broke.
    using DisconnectCallback = void (*)(CDvrDevice *, void *);

    // Channel tables are sized by the channel count, which is held to this.
    static constexpr int kMaxChannels = 64;

    CDvrDevice(long handle, const DvrDeviceInfo &info, CTcpSocket *mainConnection,
               const char *address, int port, const char *user, DisconnectCallback callback,
               void *callbackUser);
    ~CDvrDevice();
    CDvrDevice(const CDvrDevice &) = delete;
    CDvrDevice &operator=(const CDvrDevice &) = delete;

    long Handle() const { return m_handle; }
    // 0 when the device is already being destroyed, else the new count.
    int device_AddRef();
    // Deletes the device at 0; returns the new count.
    int device_DecRef();
    // The reference a call takes for what it starts on the device: false,
    // with NET_SDK_ERR_INVALID_HANDLE in error, for no device or one already
    // being destroyed.
    static bool TakeRef(CDvrDevice *device, int &error);

    // Opens a channel: registers it under a fresh request id, then sends its
    // request. Kinds 2 (query) and 8 (configuration write) open here; null on
    // failure. The returned channel is held by its table: close it with
    // channel_close(), then release it with channel_decRef().
    // Kinds 1 (live), 3 (download), 6 (alarm), 7 (control), 11 (talk) and
    // 19 (playback) open there too; a live, talk, download or playback channel
    // first claims its sub-connection.
    CDvrChannel *device_open_channel(int kind, void *param);
    // Finds a channel by kind and key and takes a reference on it; null when
    // none is there.
    CDvrChannel *GetChannel(int kind, uint32_t key, uint32_t subType);
    // True for a live channel number already open, or while the reserved slot
    // is filled; queries and writes each have their own request id and never
    // count as open.
    bool device_channel_is_opened(int kind, int channelNumber);
    // Places a channel in the table of its kind under its key. False when the
    // channel number is outside the table or the slot is taken (the caller
    // then still owns the channel).
    bool RegisterChannel(CDvrChannel *channel);
    void removechannel(CDvrChannel *channel);

    // The session id the login reply gave (4 bytes); every later request
    // carries it.
    uint32_t SessionId() const { return m_session.load(); }
    void SetSessionId(uint32_t session) { m_session.store(session); }
    // The four talk format words (16 bytes), 128, 8000, 8, 11 until set.
    AudioInFormatConfig TalkFormat() const;
    void SetTalkFormat(const AudioInFormatConfig &format);
    // The text of the information block (from word 8 on) into out, NUL
    // included: its length, or -1 (out left empty when it can hold a NUL) for
    // a null out or a text that does not fit in capacity bytes.
    int DeviceText(char *out, size_t capacity) const;
    // False once the main connection broke.
    bool IsOnline() const { return m_online.load(); }
    void SetOnline(bool online) { m_online.store(online); }
    // Writes a frame on the device's main connection; false for no device, an
    // empty frame or a connection that did not take it.
    static bool SendFrame(CDvrDevice *device, const std::vector<uint8_t> &frame);
    // Sends the keep-alive on the main connection.
    void SendHeartbeat();
    void SetKeepLifePacket();
    // Detaches and disconnects every connection and ends every wait for an
    // answer on them (WatchClose); the objects stay until the device is
    // destroyed.
    void device_close();
    bool Closed() const { return m_closed.load(); }
    // A caller's wait for an answer of the device, on event: device_close
    // sets the event, as no answer can come once the connections are closed.
    // False (nothing watched) when the device is already closed.
    bool WatchClose(KQ_LIB::COSEvent &event);
    void UnwatchClose(KQ_LIB::COSEvent &event);

    // The main connection's disconnect handler.
    static int OnDisconnect(int object, int conn, void *device);

    // The main connection's answer bound wants to know whether the device
    // still answers, a caller having given up on an answer: sends, without
    // waiting for it, a read that changes nothing and tells its answer to
    // the connection as that check's. The read is one of a fixed few every
    // login makes (the device information, the channel names) that the
    // device answered on this login and owes none of now (neither waited for
    // nor given up on and not answered since), which the device then owes
    // for the bound whatever else it answers: a device that hangs on one
    // kind of request is never asked that kind. When none is, the device
    // information is asked if it is not owed now, and any answer ends that
    // check; when it is owed too, nothing is asked and the connection is told
    // so. Nothing is asked once device_close has begun, and once it has
    // returned no answer is told.
    void AskStillAnswering(uint64_t check);
    // A request on the main connection that a caller waits for, from its
    // sending to the end of the wait, answered or not. A request given up on
    // is remembered with the connection's token of the wait (the last
    // kMaxGivenUp of them) until its late answer; an older one is forgotten
    // and told to the connection with its kind and request id, which holds
    // it owed and knows its late answer by that id.
    void BeginOwed(const RequestKind &kind);
    void EndOwed(const CDvrChannel &channel, const RequestKind &kind, bool answered, uint64_t token);
    // A configuration read the device answered.
    void NoteAnsweredRead(const RequestKind &kind);
    // A reply on the main connection for a channel of that kind (query,
    // configuration write or control) under that key, as GetChannel finds
    // it, whether or not the channel is still open: the late answer of a
    // request given up on, remembered or forgotten, is told to the
    // connection; a reply to nothing given up on settles nothing. Called once the reply was
    // delivered to its channel, so that an answer which came while its
    // caller was giving up is seen either here or in what the caller's wait
    // received (AnsweredAsGivenUp).
    void NoteReply(int kind, uint32_t key);
    // The answer to the channel's request came in the moment its caller gave
    // up: settled as a late answer.
    void AnsweredAsGivenUp(const CDvrChannel &channel);
    // Give-ups remembered one by one, per device; older ones are forgotten.
    static constexpr size_t kMaxGivenUp = 64;
    // The give-ups remembered now.
    size_t GivenUpRemembered() const { return m_givenUpCount.load(); }

    CTcpSocket *MainTransport() const { return m_main; }
    uint32_t NextRequestId() { return m_requestCounter.fetch_add(1); }
    int ChannelCount() const { return m_channelCount; }
    std::string Address() const { return m_address; }
    int Port() const { return m_port; }
    bool IsP2P() const { return m_p2p.load(); }
    void SetP2P(bool on) { m_p2p.store(on); }

    // Shared by the openers of sub-connections: set by the replies that
    // answer a sub-connection claim.
    KQ_LIB::COSEvent &ReplyEvent() { return m_replyEvent; }
    void SetSubConnResult(int result) { m_subConnResult.store(result); }
    int SubConnResult() const { return m_subConnResult.load(); }
    void SetTalkResult(int result) { m_talkResult.store(result); }
    int TalkResult() const { return m_talkResult.load(); }

    // ---- Live video, talk, control requests, alarms, snapshots, and the
    // heartbeat of a device reached through the P2P kit.

    // Sends on the talk sub-connection; false when there is none or it did
    // not take the frame.
    bool SendOnTalkConnection(const std::vector<uint8_t> &frame);
    // A snapshot packet (1561): to the control channel that asked for it
    // (request id plus one), else to the BMP snapshot being gathered, whose
    // later packets need not carry the id.
    void DeliverSnapshotPacket(uint32_t requestId, unsigned char *payload, int length);
    // Forgets the BMP snapshot being gathered when it is this channel.
    void EndSnapshot(CDvrChannel *channel);
    // The thread that calls the main connection's Heartbeat every period_ms
    // (the first after half a period). 0, or -1 when it could not start.
    int StartHeartbeatThread(unsigned long period_ms = 2000);
    // Ends and joins it; never called on that thread.
    void StopHeartbeatThread();

private:
    struct ChannelTable {
        KQ_LIB::CReadWriteMutex lock;
        std::vector<CDvrChannel *> entries;
    };
    struct ChannelList {
        KQ_LIB::CReadWriteMutex lock;
        std::list<CDvrChannel *> entries;
    };
    struct ChannelSlot {
        KQ_LIB::CReadWriteMutex lock;
        CDvrChannel *entry = nullptr;
    };

    ChannelTable *TableOf(int kind);
    ChannelList *ListOf(int kind);
    ChannelSlot *SlotOf(int kind);
    CDvrChannel *OpenQuery(const afk_search_channel_param_s &param);
    CDvrChannel *OpenConfigWrite(const afk_config_channel_param_s &param);
    // Registers, sends, and unregisters again when the send failed.
    CDvrChannel *RegisterAndSend(CDvrChannel *channel, const std::vector<uint8_t> &frame);
    static void Detach(CTcpSocket *connection);
    static int OnCheckAnswer(CDvrChannel *channel, unsigned char *data, int length, int *result, void *user);
    void CheckAnswered(uint64_t check);
    // Closes the check asked last; none is asked after it.
    void EndChecks();

    const long m_handle;
    KQ_LIB::AtomicCount m_refs{1};
    const DvrDeviceInfo m_info;
    mutable std::mutex m_talkFormatMutex;
    AudioInFormatConfig m_talkFormat;
    CTcpSocket *m_main;
    DisconnectCallback m_disconnectCallback;
    void *m_disconnectUser;
    const std::string m_address;
    const int m_port;
    char m_user[20] = {};
    std::atomic<bool> m_online{true};
    std::atomic<uint32_t> m_session{0};
    // 0 is left to requests that want no answer.
    std::atomic<uint32_t> m_requestCounter{1};
    std::atomic<bool> m_p2p{false};
    int m_channelCount;

    ChannelTable m_live, m_download, m_playback;
    ChannelList m_query, m_config, m_control;
    ChannelSlot m_upgrade, m_alarm, m_talk, m_reserved;

    std::mutex m_subConnMutex;
    std::array<CTcpSocket *, kMaxChannels> m_liveSubConn{};
    CTcpSocket *m_downloadSubConn = nullptr;
    CTcpSocket *m_talkSubConn = nullptr;

    KQ_LIB::COSEvent m_replyEvent;
    // Set by device_close: a claim under way ends at once instead of waiting
    // out its time for an answer that can no longer come.
    std::atomic<bool> m_closed{false};
    std::mutex m_closeWatchMutex;
    std::vector<KQ_LIB::COSEvent *> m_closeWatchers; // under m_closeWatchMutex
    std::atomic<int> m_subConnResult{0};
    std::atomic<int> m_talkResult{0};

    // What the device did with one of the reads a check may be.
    struct CheckRead {
        bool answered = false; // on this login
        bool givenUp = false;  // a caller gave up on it and none was answered since
        int waiting = 0;       // callers waiting for it now, the check out included
    };
    static constexpr size_t kCheckReads = 2;
    // The read of the request's command and sub-type, and with exact of its
    // channel too, null for any other request. A read is owed whatever the
    // channel (a device that hangs on one channel's may hang on the others'),
    // answered for the channel the check asks.
    CheckRead *CheckReadOf(const RequestKind &kind, bool exact);
    // A request given up on: the list its channel was in, its request id,
    // what it asked and the connection's token of its wait (0 for a check).
    struct GivenUp {
        int kind;
        uint32_t requestId;
        RequestKind what;
        uint64_t token;
    };
    // Forgets the oldest when kMaxGivenUp are remembered.
    void RememberGivenUpLocked(const GivenUp &given);
    void ForgetGivenUpLocked(std::list<GivenUp>::iterator given);
    static uint64_t GivenUpKey(int kind, uint32_t requestId)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32 | requestId;
    }
    // The late answer of a request remembered as given up on, if it is;
    // with anyAnswer, a reply of the device, which may answer a forgotten
    // give-up (the connection knows them by id).
    void SettleGivenUp(int kind, uint32_t requestId, bool anyAnswer);
    void DeliverSnapshotTo(uint32_t requestId, unsigned char *payload, int length);
    // The device no longer waits for the check out: it was given up on.
    void DropCheckLocked();

    std::mutex m_checkMutex; // guards the members below it
    struct Check {
        uint64_t number = 0; // the connection's number, 0 for none
        size_t read = 0;     // in the check reads
        bool answered = false;
        CDvrChannel *channel = nullptr; // once sent, with its table's reference
    } m_check; // the check asked last
    bool m_checksEnded = false;
    std::array<CheckRead, kCheckReads> m_checkReads{};
    std::list<GivenUp> m_givenUp; // oldest first
    // Looked up on every reply that carries a request id.
    std::unordered_map<uint64_t, std::list<GivenUp>::iterator> m_givenUpByKey;
    std::atomic<size_t> m_givenUpCount{0};

    // ---- Live video, talk, control requests, alarms, snapshots, heartbeat.
    CDvrChannel *OpenLive(afk_media_channel_param_s &param);
    CDvrChannel *OpenControl(const afk_control_channel_param_s &param);
    CDvrChannel *OpenTalk(afk_talk_channel_param_s &param);
    CDvrChannel *OpenAlarm(const afk_alarm_channel_param_s &param);
    // A download (kind 3) or playback (kind 19) channel on the shared file
    // connection; null on failure, with param.error set when given.
    CDvrChannel *OpenFileChannel(int kind, const afk_download_channel_param_s &param);
    // Connects the sub-connection in slot (made when null) and claims it with
    // the request; 0 once the device accepted, else the SDK error. The slot
    // keeps the object, disconnected on failure. With claimedOnce a
    // connection still open from an earlier claim is taken as it is.
    int ClaimSubConnection(CTcpSocket *&slot, const std::vector<uint8_t> &claim, int wait_ms, bool talk,
                           bool claimedOnce = false);
    // Takes the connection of a registered live or talk channel out of its
    // slot (null for other channels).
    CTcpSocket *TakeSubConnection(CDvrChannel *channel);
    void HeartbeatLoop(unsigned long period_ms);

    // Every sub-connection claim (live, talk, download, playback) takes it:
    // the claims share the reply event and result words, one at a time.
    std::mutex m_subOpenMutex;
    std::mutex m_snapMutex;
    CDvrChannel *m_snapshot = nullptr; // the BMP snapshot being gathered, with a reference
    std::mutex m_heartbeatMutex;
    std::condition_variable m_heartbeatWake;
    bool m_heartbeatStop = false;
    std::thread m_heartbeatThread;
    std::shared_ptr<KQ_LIB::CThreadEnd> m_heartbeatEnd;
};
