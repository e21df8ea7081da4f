#include "SubRemoteCfg.h"

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "InitLanguage.h"
#include "UserRight.h"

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
#include <vector>

void Ui_CSubRemoteCfg::setupUi(QWidget *host)
{
    if (host->objectName().isEmpty())
        host->setObjectName(QStringLiteral("CSubRemoteCfg"));
    host->resize(400, 300);
    retranslateUi(host);
    QMetaObject::connectSlotsByName(host);
}

void Ui_CSubRemoteCfg::retranslateUi(QWidget *host)
{
    host->setWindowTitle(QCoreApplication::translate("CSubRemoteCfg", "CSubRemoteCfg"));
}

namespace {

using RemoteCfgClock = std::chrono::steady_clock;

// Time for the logic's queue on top of the plug-in's own waits.
constexpr int kRemoteCfgQueueMargin_ms = 5000;
// Answers kept while a send has not yet told the host its number.
constexpr size_t kRemoteCfgEarlyAnswers = 8;

constexpr int kRemoteCfgAnyChannel = CSubRemoteCfg::kAnyChannel;
// The general record, whose read decides whether the window shows.
constexpr long kRemoteCfgGeneralCode = 47;

// Sizes are the records the plug-in and the pages exchange; a read of 32
// takes a 72-byte query as input.
constexpr CSubRemoteCfg::RecordRow kRemoteCfgRecords[] = {
    {6, kRemoteCfgAnyChannel, 224, 0, 2000},
    {10, kRemoteCfgAnyChannel, 24, 0, 2000},
    {31, kRemoteCfgAnyChannel, 576, 0, 2000},
    {32, kRemoteCfgAnyChannel, 20484, 72, 4000},
    {41, kRemoteCfgAnyChannel, 112, 0, 4000},
    {42, kRemoteCfgAnyChannel, 5384, 0, 4000},
    {43, kRemoteCfgAnyChannel, 9096, 0, 2000},
    {44, kRemoteCfgAnyChannel, 9096, 0, 2000},
    {45, kRemoteCfgAnyChannel, 3204, 0, 2000},
    {46, kRemoteCfgAnyChannel, 3204, 0, 2000},
    {47, kRemoteCfgAnyChannel, 192, 0, 2000},
    {48, kRemoteCfgAnyChannel, 252, 0, 1000},
    {49, kRemoteCfgAnyChannel, 274952, 0, 6000},
    // A save on all channels may write once per channel.
    {50, kRemoteCfgAnyChannel, 12672, 0, 32 * 2000},
    {51, kRemoteCfgAnyChannel, 52, 0, 2000},
    {52, kRemoteCfgAnyChannel, 9220, 0, 15000},
    // Saves read, then write.
    {61, kRemoteCfgAnyChannel, 43784, 0, 2 * 2000},
    {62, kRemoteCfgAnyChannel, 285712, 0, 2 * 2000},
    {101, kRemoteCfgAnyChannel, 87040, 0, 3000},
    {110, 0, 24, 0, 2000},
    {110, 1, 64, 0, 2000},
    {110, 2, 3028, 0, 2000},
    {111, kRemoteCfgAnyChannel, 516, 0, 1000},
    {112, kRemoteCfgAnyChannel, 324, 0, 1000},
    {113, kRemoteCfgAnyChannel, 1680, 0, 1000},
    {114, kRemoteCfgAnyChannel, 524, 0, 1000},
    {115, kRemoteCfgAnyChannel, 1720, 0, 1000},
    {116, kRemoteCfgAnyChannel, 16, 0, 1000},
    {117, kRemoteCfgAnyChannel, 208, 0, 1000},
    {118, kRemoteCfgAnyChannel, 268, 0, 1000},
    {119, kRemoteCfgAnyChannel, 284, 0, 1000},
    {120, kRemoteCfgAnyChannel, 1404, 0, 1000},
    {121, kRemoteCfgAnyChannel, 216, 0, 1000},
    {122, kRemoteCfgAnyChannel, 212, 0, 1000},
    {123, kRemoteCfgAnyChannel, 208, 0, 1000},
    {124, kRemoteCfgAnyChannel, 412, 0, 1000},
    {125, kRemoteCfgAnyChannel, 472, 0, 1000},
    {126, kRemoteCfgAnyChannel, 1380, 0, 1000},
    {127, kRemoteCfgAnyChannel, 68, 0, 1000},
    {128, kRemoteCfgAnyChannel, 60, 0, 1000},
    {129, kRemoteCfgAnyChannel, 64, 0, 1000},
    {130, kRemoteCfgAnyChannel, 466228, 0, 2000},
    {131, kRemoteCfgAnyChannel, 4232, 0, 2000},
    {132, kRemoteCfgAnyChannel, 4264, 0, 2000},
    {133, kRemoteCfgAnyChannel, 4232, 0, 2000},
    {134, kRemoteCfgAnyChannel, 4164, 0, 2000},
    {135, kRemoteCfgAnyChannel, 4196, 0, 2000},
    {136, kRemoteCfgAnyChannel, 4164, 0, 2000},
    {137, kRemoteCfgAnyChannel, 96, 0, 2000},
    {138, kRemoteCfgAnyChannel, 2500, 0, 3000},
    // Formatting may take its 300 s, then a reboot.
    {139, kRemoteCfgAnyChannel, 24, 0, 300000 + 5000},
};

// One request's copies of the caller's record and input.
struct RemoteCfgPending
{
    uint32_t seq = 0;
    bool answered = false;
    int result = -1;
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
    QEventLoop *loop = nullptr;
    unsigned long devId = 0;
    int waitLimit_ms = 0;
    // Whether the selected device's general record was read by its refresh:
    // the library keeps a device without it hidden, and so does ShowConfig.
    bool refreshing = false;
    bool generalRead = false;
};

CSubRemoteCfg::CSubRemoteCfg(QWidget *parent)
    : QWidget(parent), ui(new Ui::CSubRemoteCfg), m_state(std::make_shared<State>())
{
    ui->setupUi(this);
    setMinimumSize(300, 300);
    Configure_Language(CInitLanguage::Instance()->GetCurrenLanguage());
    Configure_Init(this);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&CSubRemoteCfg::GetParmBackCallFunc),
                              reinterpret_cast<void *>(&CSubRemoteCfg::SaveParmBackCallFunc),
                              reinterpret_cast<unsigned long>(this));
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
    delete ui;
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

const CSubRemoteCfg::RecordRow *CSubRemoteCfg::FindRecordRow(long code, int channel)
{
    for (const RecordRow &row : kRemoteCfgRecords)
        if (row.code == code && (row.channel == kAnyChannel || row.channel == channel))
            return &row;
    return nullptr;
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

int CSubRemoteCfg::GetParamConfigure(long code, int channel, void *in, void *out, unsigned long length)
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE))
        return -1;
    if (code == 0)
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
    const int32_t summary[9] = {
        device->channelCount, device->alarmInputs, device->alarmOutputs, device->channelBound,
        device->digitalChannels, 0, 0, 0, device->versionHigh * 256 + device->versionLow,
    };
    static_assert(sizeof summary == 36, "device summary size");
    std::memcpy(out, summary, sizeof summary);
    return 0;
}

int CSubRemoteCfg::Forward(bool get, long code, int channel, void *in, void *out, unsigned long length)
{
    if (t_remoteCfgInWait)
        return -1;
    const RecordRow *row = FindRecordRow(code, channel);
    if (!row || !out)
        return -1;
    // Nothing below touches `this` once the wait has begun: a queued call in
    // the wait may destroy the host.
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    int bound_ms = row->pluginWait_ms + kRemoteCfgQueueMargin_ms;
    if (state->waitLimit_ms > 0)
        bound_ms = std::min(bound_ms, state->waitLimit_ms);
    const auto deadline = RemoteCfgClock::now() + std::chrono::milliseconds(bound_ms);
    t_remoteCfgInWait = true;
    struct InWaitReset
    {
        ~InWaitReset() { t_remoteCfgInWait = false; }
    } inWaitReset;

    if (!state->changed.wait_until(lock, deadline, [&] { return state->closed || !state->busy; }) || state->closed)
        return -1;
    state->busy = true;
    state->sending = true;
    state->early.clear();
    auto pending = std::make_shared<RemoteCfgPending>();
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

    if (seq != 0 && !pending->answered && !state->closed) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Painting, timers and queued calls go on; input waits.
            QEventLoop loop;
            QTimer bound;
            bound.setSingleShot(true);
            QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(this, &CSubRemoteCfg::sig_exit, &loop, &QEventLoop::quit);
            state->loop = &loop;
            while (!pending->answered && !state->closed) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RemoteCfgClock::now());
                if (left.count() <= 0)
                    break;
                bound.start(static_cast<int>(std::min<long long>(left.count(), 0x7fffffff)));
                lock.unlock();
                loop.exec(QEventLoop::ExcludeUserInputEvents);
                lock.lock();
            }
            state->loop = nullptr;
        } else {
            state->changed.wait_until(lock, deadline, [&] { return pending->answered || state->closed; });
        }
    }

    const bool timely = pending->answered && !state->closed;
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
    const int result = timely ? pending->result : -1;
    if (get && code == kRemoteCfgGeneralCode && state->refreshing)
        state->generalRead = result == 0;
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
