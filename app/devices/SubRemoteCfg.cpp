#include "SubRemoteCfg.h"

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "InitLanguage.h"
#include "UserRight.h"
#include "ui_SubRemoteCfg.h"

#include <ConfigCodes.h>
#include <Configure.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using RemoteCfgClock = std::chrono::steady_clock;

// Time for the logic's queue on top of the plug-in's own waits.
constexpr int kRemoteCfgQueueMargin_ms = 5000;
// Answers kept while a send has not yet told the host its number.
constexpr size_t kRemoteCfgEarlyAnswers = 8;

constexpr int kRemoteCfgAnyChannel = CSubRemoteCfg::kAnyChannel;
// The general record, whose read decides whether the window shows.
constexpr long kRemoteCfgGeneralCode = CFG_GENERAL;

// The records the plug-in and the pages exchange (ConfigCodes.h); a read
// of 32 takes its search condition as input. A code listed with more than
// one record is lent at the size the caller names in its length.
constexpr CSubRemoteCfg::RecordRow kRemoteCfgRecords[] = {
    {CFG_SVAC, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SVAC), 0, 2000},
    {CFG_CAMERA_IMAGE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_CAMERA_IMAGE), 0, 2000},
    {CFG_VERSION, kRemoteCfgAnyChannel, sizeof(RQ_CFG_VERSION), 0, 2000},
    {CFG_DEVICE_LOG, kRemoteCfgAnyChannel, sizeof(RQ_CFG_LOG_PAGE), sizeof(RQ_CFG_LOG_QUERY), 4000},
    {CFG_NETWORK, kRemoteCfgAnyChannel, sizeof(RQ_NET_CONFIGURE), 0, 4000},
    {CFG_CHANNEL_TITLES, kRemoteCfgAnyChannel, sizeof(RQ_CFG_TITLES), 0, 4000},
    {CFG_PTZ_PORTS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SERIAL_PORTS), 0, 2000},
    {CFG_RS485_PORTS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SERIAL_PORTS), 0, 2000},
    {CFG_PTZ_PROTOCOLS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_PROTOCOL_LIST), 0, 2000},
    {CFG_RS485_PROTOCOLS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_PROTOCOL_LIST), 0, 2000},
    {CFG_GENERAL, kRemoteCfgAnyChannel, sizeof(RQ_CFG_GENERAL), 0, 2000},
    // The network service page's list, and the PTZ page's wider buffer.
    {CFG_SERVICE_ABILITY, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SERVICE_ABILITY), 0, 1000},
    {CFG_SERVICE_ABILITY, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SERVICE_ABILITY_WIDE), 0, 1000},
    {CFG_DIGITAL_CHANNELS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DIGITAL_CHANNELS), 0, 6000},
    // A save on all channels may write once per channel.
    {CFG_ENCODE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_ENCODE), 0, CFG_CHANNEL_ENTRIES * 2000},
    {CFG_ENCODE_FORMAT, kRemoteCfgAnyChannel, sizeof(RQ_CFG_ENCODE_FORMAT), 0, 2000},
    {CFG_REMOTE_SEARCH, kRemoteCfgAnyChannel, sizeof(RQ_CFG_REMOTE_SEARCH), 0, 15000},
    // Saves read, then write.
    {CFG_ALARM_INPUTS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_ALARMIN), 0, 2 * 2000},
    {CFG_DETECTION, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DETECTION), 0, 2 * 2000},
    {CFG_RECORD_SCHEDULE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_RECORD_SCHEDULE), 0, 3000},
    {CFG_ABILITY, 0, sizeof(RQ_CFG_DEVICE_ABILITY), 0, 2000},
    {CFG_ABILITY, 1, sizeof(RQ_CFG_CAMERA_ABILITY), 0, 2000},
    {CFG_ABILITY, 2, sizeof(RQ_CFG_ENCODE_ABILITY), 0, 2000},
    {CFG_IP_FILTER, kRemoteCfgAnyChannel, sizeof(RQ_CFG_IP_FILTER), 0, 1000},
    {CFG_DDNS_FUNCTIONS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DDNS_FUNCTIONS), 0, 1000},
    {CFG_DDNS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DDNS), 0, 1000},
    {CFG_EMAIL, kRemoteCfgAnyChannel, sizeof(RQ_CFG_EMAIL), 0, 1000},
    {CFG_ARSP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_ARSP), 0, 1000},
    {CFG_UPNP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_UPNP), 0, 1000},
    {CFG_MOBILE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_MOBILE), 0, 1000},
    {CFG_DIALUP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DIALUP), 0, 1000},
    {CFG_WIFI, kRemoteCfgAnyChannel, sizeof(RQ_CFG_WIFI), 0, 1000},
    {CFG_WIFI_SEARCH, kRemoteCfgAnyChannel, sizeof(RQ_CFG_WIFI_SEARCH), 0, 1000},
    {CFG_NTP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_NTP), 0, 1000},
    {CFG_PPPOE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_PPPOE), 0, 1000},
    {CFG_MULTICAST, kRemoteCfgAnyChannel, sizeof(RQ_CFG_MULTICAST), 0, 1000},
    {CFG_RTSP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_RTSP), 0, 1000},
    {CFG_FTP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_FTP), 0, 1000},
    {CFG_ALARM_CENTER, kRemoteCfgAnyChannel, sizeof(RQ_CFG_ALARM_CENTER), 0, 1000},
    {CFG_CLOUD_ID, kRemoteCfgAnyChannel, sizeof(RQ_CFG_CLOUD_ID), 0, 1000},
    {CFG_CLOUD_SERVICE, kRemoteCfgAnyChannel, sizeof(RQ_CFG_CLOUD_SERVICE), 0, 1000},
    {CFG_SECOND_CLOUD, kRemoteCfgAnyChannel, sizeof(RQ_CFG_SECOND_CLOUD), 0, 1000},
    {CFG_USERS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_USERS), 0, 2000},
    {CFG_ADD_USER, kRemoteCfgAnyChannel, sizeof(RQ_CFG_USER), 0, 2000},
    {CFG_MODIFY_USER, kRemoteCfgAnyChannel, sizeof(RQ_CFG_USER_MODIFY), 0, 2000},
    {CFG_DELETE_USER, kRemoteCfgAnyChannel, sizeof(RQ_CFG_USER), 0, 2000},
    {CFG_ADD_GROUP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_GROUP), 0, 2000},
    {CFG_MODIFY_GROUP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_GROUP_MODIFY), 0, 2000},
    {CFG_DELETE_GROUP, kRemoteCfgAnyChannel, sizeof(RQ_CFG_GROUP), 0, 2000},
    {CFG_CHANGE_PASSWORD, kRemoteCfgAnyChannel, sizeof(RQ_CFG_PASSWORD_CHANGE), 0, 2000},
    {CFG_DISKS, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DISKS), 0, 3000},
    // Formatting may take its 300 s, then a reboot.
    {CFG_DISK_CONTROL, kRemoteCfgAnyChannel, sizeof(RQ_CFG_DISK_CONTROL), 0, 300000 + 5000},
};

// One request's copies of the caller's record and input.
struct RemoteCfgPending
{
    uint32_t seq = 0;
    bool answered = false;
    int result = -1;
    // Its caller has stopped waiting for it.
    bool cancelled = false;
    std::thread::id owner;
    // Until when the logic may still be at work on it.
    std::chrono::steady_clock::time_point deadline;
    std::vector<unsigned char> out, in;
};

// Copies lent to requests that never answered while their host lived: the
// logic may still write into them, so they stay until the process ends.
struct RemoteCfgAbandoned
{
    std::mutex mutex;
    std::vector<std::shared_ptr<RemoteCfgPending>> kept;
};

RemoteCfgAbandoned &RemoteCfgAbandonedCopies()
{
    static RemoteCfgAbandoned abandoned;
    return abandoned;
}

// Set on a thread while it waits in a host: a nested call is refused.
thread_local bool t_remoteCfgInWait = false;

bool RemoteCfgOnGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

struct CSubRemoteCfg::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool busy = false;     // a request holds the turn
    bool sending = false;  // its number is not known yet
    std::deque<std::pair<uint32_t, int>> early;
    std::shared_ptr<RemoteCfgPending> current;
    // Timed-out requests whose copies the logic may still fill.
    std::map<uint32_t, std::shared_ptr<RemoteCfgPending>> late;
    // The GUI thread's nested loop while it waits for its turn or answer.
    QEventLoop *loop = nullptr;
    unsigned long devId = 0;
    int waitLimit_ms = 0;
    // Whether the selected device's general record was read by its refresh:
    // the library keeps a device without it hidden, and so does ShowConfig.
    bool refreshing = false;
    bool generalRead = false;
    // Cancels so far, and the thread of the last: the requests of other
    // threads made before it end.
    unsigned cancels = 0;
    std::thread::id cancelledBy;

    // Every waiter looks again: the worker threads' and the GUI thread's.
    // Called with the mutex held.
    void WakeLocked()
    {
        if (loop)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    // Waits with the mutex held until done() or the deadline; true when
    // done() holds. The GUI thread waits in a nested loop in which painting,
    // timers and queued calls go on while input waits; a loop the
    // application leaves (it is closing) ends the wait at once.
    template <typename Done>
    bool Wait(std::unique_lock<std::mutex> &lock, QEventLoop *guiLoop, RemoteCfgClock::time_point deadline,
              Done done)
    {
        if (!guiLoop)
            return changed.wait_until(lock, deadline, done);
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, guiLoop, &QEventLoop::quit);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RemoteCfgClock::now());
            if (left.count() <= 0)
                break;
            bound.start(static_cast<int>(std::min<long long>(left.count(), 0x7fffffff)));
            loop = guiLoop;
            lock.unlock();
            const int code = guiLoop->exec(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
            loop = nullptr;
            if (code == -1)
                break;
        }
        return done();
    }
};

CSubRemoteCfg::CSubRemoteCfg(QWidget *parent) :
    QWidget(parent), ui(std::make_unique<Ui_CSubRemoteCfg>()), m_state(std::make_shared<State>())
{
    ui->setupUi(this);
    setMinimumSize(300, 300);
    Configure_Language(CInitLanguage::Instance()->GetCurrenLanguage());
    Configure_Init(this);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&CSubRemoteCfg::GetParmBackCallFunc),
                              reinterpret_cast<void *>(&CSubRemoteCfg::SaveParmBackCallFunc),
                              reinterpret_cast<unsigned long>(this));
    Configure_SetCancelFunc(reinterpret_cast<void *>(&CSubRemoteCfg::CancelBackCallFunc));
}

CSubRemoteCfg::~CSubRemoteCfg()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->closed = true;
        if (m_state->loop)
            m_state->loop->quit();
        auto &abandoned = RemoteCfgAbandonedCopies();
        std::lock_guard<std::mutex> keep(abandoned.mutex);
        for (auto &entry : m_state->late)
            abandoned.kept.push_back(entry.second);
        m_state->late.clear();
        if (m_state->current && !m_state->current->answered)
            abandoned.kept.push_back(m_state->current);
    }
    m_state->changed.notify_all();
    Configure_UnInit();
}

void CSubRemoteCfg::SetCurDevID(unsigned long devId)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->devId = devId;
        m_state->refreshing = true;
        m_state->generalRead = false;
    }
    Configure_Refresh();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refreshing = false;
}

unsigned long CSubRemoteCfg::CurDevID() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->devId;
}

void CSubRemoteCfg::ShowConfig(bool show)
{
    setVisible(true);
    QRect placed = geometry();
    bool shown;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        shown = show && m_state->generalRead;
    }
    Configure_MoveWindow(&placed, shown);
}

void CSubRemoteCfg::SetWaitLimit(int wait_ms)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->waitLimit_ms = std::max(0, wait_ms);
}

const CSubRemoteCfg::RecordRow *CSubRemoteCfg::FindRecordRow(long code, int channel, unsigned long length)
{
    const RecordRow *found = nullptr;
    int rows = 0;
    for (const RecordRow &row : kRemoteCfgRecords) {
        if (row.code != code || (row.channel != kAnyChannel && row.channel != channel))
            continue;
        ++rows;
        if (!found || row.outBytes == length)
            found = &row;
    }
    // A code with records of several sizes is lent at the one the caller names.
    if (rows > 1 && found->outBytes != length)
        return nullptr;
    return found;
}

int CSubRemoteCfg::GetParmBackCallFunc(long code, int channel, void *in, void *out, unsigned long user,
                                       unsigned long length)
{
    if (user == 0)
        return 0;
    return reinterpret_cast<CSubRemoteCfg *>(user)->GetParamConfigure(code, channel, in, out, length);
}

int CSubRemoteCfg::SaveParmBackCallFunc(long code, int channel, void *record, unsigned long user,
                                        unsigned long length)
{
    if (user == 0)
        return 0;
    return reinterpret_cast<CSubRemoteCfg *>(user)->SetParamConfigure(code, channel, record, length);
}

int CSubRemoteCfg::CancelBackCallFunc(unsigned long user)
{
    if (user == 0)
        return 0;
    reinterpret_cast<CSubRemoteCfg *>(user)->CancelOtherThreads();
    return 0;
}

void CSubRemoteCfg::CancelOtherThreads()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // The logic still works on the request that holds the turn; its copy
    // stays until the logic answers.
    if (m_state->current && !m_state->current->answered && m_state->current->owner != std::this_thread::get_id())
        m_state->current->cancelled = true;
    ++m_state->cancels;
    m_state->cancelledBy = std::this_thread::get_id();
    m_state->changed.notify_all();
}

int CSubRemoteCfg::GetParamConfigure(long code, int channel, void *in, void *out, unsigned long length)
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
        return -1;
    if (code == CFG_DEVICE_SUMMARY)
        return AnswerSummary(out);
    return Forward(true, code, channel, in, out, length);
}

int CSubRemoteCfg::SetParamConfigure(long code, int channel, void *record, unsigned long length)
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
        return -1;
    return Forward(false, code, channel, nullptr, record, length);
}

int CSubRemoteCfg::AnswerSummary(void *out)
{
    if (!out)
        return -1;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(CurDevID())));
    if (!device)
        return -1;
    RQ_CFG_DEVICE_SUMMARY summary = {{
        device->channelCount, device->alarmInputs, device->alarmOutputs, device->channelBound,
        device->digitalChannels, 0, 0, 0, device->versionHigh * 256 + device->versionLow,
    }};
    std::memcpy(out, &summary, sizeof summary);
    return 0;
}

int CSubRemoteCfg::Forward(bool get, long code, int channel, void *in, void *out, unsigned long length)
{
    if (t_remoteCfgInWait)
        return -1;
    const RecordRow *row = FindRecordRow(code, channel, length);
    if (!row || !out)
        return -1;
    // Nothing below touches `this` once the wait has begun: a queued call in
    // the wait may destroy the host.
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->closed)
        return -1;
    int bound_ms = row->pluginWait_ms + kRemoteCfgQueueMargin_ms;
    if (state->waitLimit_ms > 0)
        bound_ms = std::min(bound_ms, state->waitLimit_ms);
    t_remoteCfgInWait = true;
    struct InWaitReset
    {
        ~InWaitReset() { t_remoteCfgInWait = false; }
    } inWaitReset;
    std::unique_ptr<QEventLoop> guiLoop;
    if (RemoteCfgOnGuiThread()) {
        guiLoop = std::make_unique<QEventLoop>();
        QObject::connect(this, &CSubRemoteCfg::sig_exit, guiLoop.get(), &QEventLoop::quit);
    }

    // The turn: whoever holds it ends within its own bound. A request that
    // gets no turn within its bound is not sent.
    const auto turnDeadline = RemoteCfgClock::now() + std::chrono::milliseconds(bound_ms);
    const unsigned cancels = state->cancels;
    const auto cancelled = [&] {
        return state->cancels != cancels && state->cancelledBy != std::this_thread::get_id();
    };
    if (!state->Wait(lock, guiLoop.get(), turnDeadline,
                     [&] { return state->closed || cancelled() || !state->busy; }))
        return CONFIGURE_RESULT_BUSY;
    if (state->closed || cancelled())
        return -1;
    state->busy = true;
    state->sending = true;
    state->early.clear();
    auto pending = std::make_shared<RemoteCfgPending>();
    pending->owner = std::this_thread::get_id();
    const auto *outBytes = static_cast<const unsigned char *>(out);
    pending->out.assign(outBytes, outBytes + row->outBytes);
    if (in && row->inBytes > 0) {
        const auto *inBytes = static_cast<const unsigned char *>(in);
        pending->in.assign(inBytes, inBytes + row->inBytes);
    }
    state->current = pending;
    const unsigned long devId = state->devId;
    lock.unlock();

    CConfigureHandle *handle = CConfigureHandle::Instance();
    const uint32_t seq =
        get ? handle->GetDevConfigure(static_cast<long>(devId), channel, code, pending->out.data(),
                                      pending->in.empty() ? nullptr : pending->in.data(), length)
            : handle->SetDevConfigure(static_cast<long>(devId), channel, code, pending->out.data(), length);

    lock.lock();
    state->sending = false;
    pending->seq = seq;
    for (const auto &answer : state->early) {
        if (seq != 0 && answer.first == seq) {
            pending->answered = true;
            pending->result = answer.second;
        }
    }
    state->early.clear();

    // The logic serves one request at a time: requests it has not answered
    // yet come first.
    auto deadline = RemoteCfgClock::now();
    for (const auto &entry : state->late)
        deadline = std::max(deadline, entry.second->deadline);
    deadline += std::chrono::milliseconds(bound_ms);
    pending->deadline = deadline;
    if (seq != 0)
        state->Wait(lock, guiLoop.get(), deadline,
                    [&] { return pending->answered || pending->cancelled || state->closed; });

    const bool timely = pending->answered && !pending->cancelled && !state->closed;
    const int result = timely ? pending->result : -1;
    if (get && code == kRemoteCfgGeneralCode && state->refreshing)
        state->generalRead = result == 0;
    if (!pending->answered && seq != 0) {
        // The logic may still fill the copy: keep it until its answer.
        if (state->closed) {
            auto &abandoned = RemoteCfgAbandonedCopies();
            std::lock_guard<std::mutex> keep(abandoned.mutex);
            abandoned.kept.push_back(pending);
        } else {
            state->late[seq] = pending;
        }
    }
    state->current.reset();
    state->busy = false;
    state->WakeLocked();
    lock.unlock();
    state->changed.notify_all();
    if (timely && get)
        std::memcpy(out, pending->out.data(), pending->out.size());
    return result;
}

void CSubRemoteCfg::OnAnswer(int seq, int result)
{
    const uint32_t number = static_cast<uint32_t>(seq);
    bool ends = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const auto &current = m_state->current;
        if (current && !m_state->sending && current->seq == number && !current->answered) {
            current->answered = true;
            current->result = result;
            ends = true;
            m_state->WakeLocked();
        } else if (m_state->sending) {
            if (m_state->early.size() < kRemoteCfgEarlyAnswers)
                m_state->early.emplace_back(number, result);
        } else {
            // A late answer: its copy may go now; nothing is copied back.
            m_state->late.erase(number);
        }
    }
    if (ends) {
        m_state->changed.notify_all();
        emit sig_exit();
    }
}

void CSubRemoteCfg::OnGetParamCallback(int seq, long, void *, int result)
{
    m_calls.Note(QStringLiteral("get"));
    OnAnswer(seq, result);
}

void CSubRemoteCfg::OnSetParamCallback(int seq, long, void *, int result)
{
    m_calls.Note(QStringLiteral("set"));
    OnAnswer(seq, result);
}
