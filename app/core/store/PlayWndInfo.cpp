/*
 * Holds the play state of one pane and guards it with a recursive lock per pane. Operations on a
 * single pane take its own lock, while those that read two panes take both locks together so that
 * opposite calls cannot block each other. Reset ends a pane's use and also breaks its link to a
 * partner, on this side only. The name lookup reads the device id under the lock and does the rest
 * without it.
 */
#include "PlayWndInfo.h"

#include "DataCenter.h"
#include "FixedText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <cstring>

namespace {

// Pane resets are frequent; their lines show only when this category is enabled.
Q_LOGGING_CATEGORY(lcPanes, "watchdesk.panes", QtInfoMsg)

} // namespace

CPlayWndInfo::CPlayWndInfo(int32_t index) : wndNo(index)
{
    Reset();
}

CPlayWndInfo::~CPlayWndInfo() = default;

void CPlayWndInfo::SetHWnd(void *paneWindow, void *drawingHandle)
{
    auto lock = Lock();
    window = paneWindow;
    videoHandle = drawingHandle;
}

void CPlayWndInfo::Reset()
{
    auto lock = Lock();
    // Logged before the fields are cleared, so the line still names the device and channel being
    // dropped.
    qCDebug(lcPanes) << "Reset pwndInfo- nwndNo" << wndNo << "Dev:" << devId << "nChannel" << channel;
    streamOpen = STREAM_CLOSED;
    state = STATE_IDLE;
    openKind = OPEN_NONE;
    streamType = 0;
    reconnect = 0;
    recording = 0;
    devId = 0;
    channel = 0;
    speed = kNormalSpeed;
    fileValue1 = 0;
    fileValue2 = 0;
    playId = 0;
    beginTime = 0;
    endTime = 0;
    curTime = 0;
    timePlayback = 0;
    started = 0;
    svacShowType = 0;
    audioOn = 0;
    belowBound = 0;
    funcMode = -1;
    awaitStart = 0;
    openTime = 0;
    stayTime = 0;
    partner = nullptr;
    pairMain = 0;
    secondColors.reset();
    title.clear();
    qCDebug(lcPanes) << "Reset pwndInfo";
}

CPlayWndInfo::PairLock CPlayWndInfo::LockWithPartner() const
{
    for (;;) {
        const CPlayWndInfo *other;
        {
            auto lock = Lock();
            other = partner;
        }
        if (!other || other == this)
            return PairLock{Lock(), {}};
        // The partner is known only after a look under the pane's own lock, and that lock is
        // released again before both are taken. std::lock never waits for one mutex while holding
        // the other. If the partner has changed meanwhile, both locks are freed as pair goes out
        // of scope and the loop starts over.
        PairLock pair{std::unique_lock<std::recursive_mutex>(m_mutex, std::defer_lock),
                      std::unique_lock<std::recursive_mutex>(other->m_mutex, std::defer_lock)};
        std::lock(pair.own, pair.partner);
        // The partner may have changed between the two looks.
        if (partner == other)
            return pair;
    }
}

bool CPlayWndInfo::Compare(const CPlayWndInfo &other) const
{
    std::scoped_lock lock(m_mutex, other.m_mutex);
    return streamType == other.streamType && devId == other.devId && channel == other.channel;
}

bool CPlayWndInfo::IsOpenChannel(int64_t deviceId, int32_t channelNo) const
{
    // Neither state nor streamOpen is looked at. Reset leaves both fields at 0, so asking an idle
    // pane for device 0, channel 0 gives true.
    auto lock = Lock();
    return devId == deviceId && channel == channelNo;
}

void CPlayWndInfo::Copy(const CPlayWndInfo &other)
{
    if (&other == this)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    CopyStreamFields(other);
}

// The caller must hold both panes' locks. playByTime, svacParam and awaitStart are not taken over
// either.
void CPlayWndInfo::CopyStreamFields(const CPlayWndInfo &other)
{
    streamOpen = other.streamOpen;
    state = other.state;
    openKind = other.openKind;
    streamType = other.streamType;
    reconnect = other.reconnect;
    recording = other.recording;
    devId = other.devId;
    channel = other.channel;
    speed = other.speed;
    fileValue1 = other.fileValue1;
    fileValue2 = other.fileValue2;
    playId = other.playId;
    beginTime = other.beginTime;
    endTime = other.endTime;
    curTime = other.curTime;
    timePlayback = other.timePlayback;
    started = other.started;
    svacShowType = other.svacShowType;
    belowBound = other.belowBound;
    openTime = other.openTime;
    stayTime = other.stayTime;
    title = other.title;
}

void CPlayWndInfo::SetTimePeriod(const uint32_t *colors)
{
    if (!colors)
        return;
    auto lock = Lock();
    // The table is allocated on first use and reused until Reset frees it, so readers of
    // secondColors need the lock too. The source must hold all 86400 values, one per second of the
    // day.
    if (!secondColors)
        secondColors = std::make_unique<uint32_t[]>(kSecondsPerDay);
    std::copy(colors, colors + kSecondsPerDay, secondColors.get());
}

int CPlayWndInfo::GetPlayDevname(QString &name) const
{
    // The id is copied out so that the pane's lock is not held during the store lookup and the
    // translation.
    int64_t id = 0;
    {
        auto lock = Lock();
        id = devId;
    }
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(id));
    if (!device)
        return 0;
    const QString deviceName = FixedText::Text(device->name);
    if (deviceName.isEmpty())
        name = FixedText::Text(device->address);
    else
        name = QCoreApplication::translate("QObject", deviceName.toUtf8().constData());
    return 1;
}
