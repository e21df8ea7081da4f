/*
 * Runs a queue of downloads one at a time, started by a timer that looks for the first waiting row
 * it can serve. m_map owns the entries by id; a row carries its entry's id in role 33 and its
 * status in role 34. A run writes to a partial file recorded in m_files under its play id, and the
 * file gets its final name only when the stop of a finished run is answered; any other end removes
 * it. Progress, status and stop reports find their run by play id under m_lock, and signals to the
 * outside are sent after the lock is released.
 */
#include "DownloadList.h"

#include "DataCenter.h"
#include "DownloadListItem.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "NetTime.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SafeFileName.h"
#include "controls/TipsDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

// Incremented before use, so ids start at 1 and 0 can stand for no entry, in EntryIdOf as well as
// in m_runningId. All lists share the counter.
int CDownloadList::s_mapID = 0;

namespace {

constexpr int kDownloadTickMs = 1000;
constexpr int kDownloadDeleteWaitMs = 1000;
// Progress runs from 0 to 9999; exactly this value means the download is complete.
constexpr int kDownloadEndPosition = 10000;
constexpr int kFileKind = 2;
const char kPartSuffix[] = ".part";
// Partial files of one name a run may choose from.
constexpr int kMostPartFiles = 10000;

// The same numbers as _DownItem::status and as the status passed to FlushDownloadStatus, so they
// cannot be renumbered here alone.
enum DownloadStatus : int { kWaiting = 0, kLoading = 1, kStopped = 2, kDone = 3, kFailed = 4 };

// For display only: the parts are not padded, so five past nine reads 9:5:0.
QString DownloadTimeText(long seconds)
{
    YWNET_TIME t{};
    LongToNetTime(t, static_cast<uint32_t>(seconds));
    return QStringLiteral("%1.%2.%3 %4:%5:%6").arg(t.year).arg(t.month).arg(t.day).arg(t.hour).arg(t.minute).arg(t.second);
}

// For file names: each part has a fixed width, 09:05:03 giving 090503, so names of one channel
// sort by time.
QString DownloadStampText(int64_t seconds)
{
    YWNET_TIME t{};
    LongToNetTime(t, static_cast<uint32_t>(seconds));
    return QString::asprintf("%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Decides both the file's extension and the snapshot field of the start request, so the two agree.
bool IsPictureRecord(const RQ_RECORD_INFO &record)
{
    return record.flag != 0;
}

// Whether a download's file can be named all the way: in the start
// request's field, on disk as Qt names files, and within the buffer the
// plug-in is handed for a download by file.
bool NameFits(const _DownItem &item, const QString &path)
{
    // The size must stay below the bound, which leaves room for the closing zero. An empty result
    // means the path has no form on disk. The request's field limit applies to both kinds.
    const QByteArray name = FileNameBytes(path);
    const int bound = item.kind == kFileKind ? CPlaybackHandle::kDownloadFileNameBytes
                                             : CPlaybackHandle::kDownloadPathField;
    return FitsTextField(path, CPlaybackHandle::kDownloadPathField) && !name.isEmpty() && name.size() < bound;
}

} // namespace

CDownloadList::CDownloadList(QWidget *parent) : CMyCtrlList(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The signal is connected to the object itself, so a position reported from another thread is
    // delivered on this object's thread, where the rows may be changed.
    connect(this, &CDownloadList::sig_downLoadPose, this, &CDownloadList::slot_DownLoadPose);
    m_timerId = startTimer(kDownloadTickMs);
}

CDownloadList::~CDownloadList()
{
    killTimer(m_timerId);
    // Nothing of a running download may stay behind as a partial file.
    for (auto &entry : m_map) {
        if (entry.second->status == kLoading)
            StopDownload(entry.second, false);
        delete entry.second;
    }
    m_map.clear();
}

CDownloadListItem *CDownloadList::Row(int index) const
{
    return qobject_cast<CDownloadListItem *>(item(index));
}

// A missing row gives 0, for which GetMapInfo finds nothing, so callers need only test the entry.
int CDownloadList::EntryIdOf(int row) const
{
    CMyListItem *r = item(row);
    return r ? r->data(33).toInt() : 0;
}

// An id stays with its row while row numbers shift on each removal, so anything kept over time
// should hold the id.
int CDownloadList::RowOfEntry(int id) const
{
    for (int i = 0; i < count(); ++i)
        if (EntryIdOf(i) == id)
            return i;
    return -1;
}

// ---- Map helpers -------------------------------------------------------------

_DownItem *CDownloadList::GetMapInfo(int id)
{
    auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

// A negative row stands for the current one.
_DownItem *CDownloadList::GetMapInfobyItem(int row)
{
    return GetMapInfo(EntryIdOf(row < 0 ? currentRow() : row));
}

void CDownloadList::DelMapInfo(int id)
{
    auto it = m_map.find(id);
    if (it == m_map.end())
        return;
    delete it->second;
    m_map.erase(it);
}

// The map takes ownership here; DelMapInfo and the destructor delete the entry.
int CDownloadList::AddMapInfo(_DownItem *item)
{
    const int id = ++s_mapID;
    m_map[id] = item;
    return id;
}

void CDownloadList::ClearMapInfo()
{
    for (auto &entry : m_map)
        delete entry.second;
    m_map.clear();
}

// ---- Queuing -------------------------------------------------------------------

bool CDownloadList::InsertDownInfo(_DownItem *item)
{
    QMutexLocker lock(&m_lock);
    // Into the map first: the list then owns the entry, and frees it later, even when it gets no
    // row below.
    const int id = AddMapInfo(item);
    if (id <= 0)
        return true;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(item->devId));
    if (!device)
        return true;
    QByteArray name = FixedText::TextOr(device->name, device->address).toUtf8();
    if (!item->byFile) {
        InsertDownInfo(id, name.data(), item->channel, static_cast<long>(item->startTime),
                       static_cast<long>(item->endTime), kWaiting);
    } else if (item->kind == kFileKind && !item->files.empty()) {
        // A download by file shows the times of its first file, not the span of the whole list.
        InsertDownInfo(id, name.data(), item->channel, static_cast<long>(item->files.front().startTime),
                       static_cast<long>(item->files.front().endTime), kWaiting);
    }
    return true;
}

void CDownloadList::InsertDownInfo(int id, char *deviceName, int channel, long start, long end, int status)
{
    auto *row = new CDownloadListItem;
    // Channels count from 0 inside and from 1 on screen: channel 0 of a device shows as its name
    // and :1.
    row->setCamera(QStringLiteral("%1:%2").arg(QString::fromUtf8(deviceName ? deviceName : "")).arg(channel + 1));
    row->setData(33, id);
    row->setStartTime(DownloadTimeText(start));
    row->setEndTime(DownloadTimeText(end));
    row->setCompletePercentage(Tr("Playback.Waiting"));
    row->setData(34, status);
    addItem(row);
    connect(row, &CDownloadListItem::pause, this, &CDownloadList::slot_itemPause);
    connect(row, &CDownloadListItem::remove, this, &CDownloadList::slot_itemRemoved);
}

// ---- Starting ------------------------------------------------------------------

void CDownloadList::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        CMyCtrlList::timerEvent(event);
        return;
    }
    // A shortcut only: StartUnderLock tests the flag again while it holds the lock.
    if (!m_downloading)
        StartOneItemtoDownLoad();
}

QString CDownloadList::TargetPath(const _DownItem &item, const _DEVICE_INFO &device, QString &error) const
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    const QString folder = storage.RemoteRecordPath;
    // A folder Qt cannot name on disk as it stands would be another one.
    if (FileNameBytes(folder).isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        error = Tr("Playback.The download folder %1 cannot be written to.").arg(folder);
        return QString();
    }
    // Named by what they hold: a recording is the device's stream whatever
    // the recording format (no container is written), a picture a JPEG.
    QString ext = QStringLiteral(".h264");
    int64_t start = item.startTime;
    // The first file gives the name its time and extension for the whole list. The list must not
    // be empty, which StartUnderLock checks before it calls.
    if (item.kind == kFileKind) {
        const RQ_RECORD_INFO &first = item.files.front();
        start = first.startTime;
        if (IsPictureRecord(first))
            ext = QStringLiteral(".jpg");
    }
    // Vendor 5, a device named Gate and channel 0 give 05_Gate_1_ and the start time. If that name
    // is taken, _2 follows the time, then _3.
    const QString stem = QStringLiteral("%1_%2_%3_%4")
                             .arg(device.vendor, 2, 10, QLatin1Char('0'))
                             .arg(SafeFileComponent(FixedText::TextOr(device.name, device.address)))
                             .arg(item.channel + 1)
                             .arg(DownloadStampText(start));
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? stem + ext : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(ext);
        const QString path = FilePathInside(folder, name);
        // Tested with the partial suffix on, the longer of the two names, so a path that passes
        // also fits once the suffix is gone.
        if (path.isEmpty() || !NameFits(item, path + QLatin1String(kPartSuffix))) {
            error = Tr("Playback.The download path is too long");
            return QString();
        }
        // A done download whose stop is not answered yet takes its name then.
        const bool promised = std::any_of(m_files.begin(), m_files.end(), [&](const auto &run) {
            return run.second.keep && run.second.final == path;
        });
        if (!promised && !QFileInfo::exists(path))
            return path;
    }
}

QString CDownloadList::NewPartFile(const _DownItem &item, const QString &target, QString &error) const
{
    // Each run writes a file of its own: an earlier run of the same name
    // whose stop is not answered yet still owns its file, and removes it.
    for (int n = 1; n < kMostPartFiles; ++n) {
        // For x.h264 the names tried are x.h264.part, then x.h264.2.part, x.h264.3.part and so on.
        const QString part = n == 1 ? target + QLatin1String(kPartSuffix)
                                    : QStringLiteral("%1.%2%3").arg(target).arg(n).arg(QLatin1String(kPartSuffix));
        if (!NameFits(item, part)) {
            error = Tr("Playback.The download path is too long");
            return QString();
        }
        const bool owned = std::any_of(m_files.begin(), m_files.end(),
                                       [&](const auto &run) { return run.second.part == part; });
        if (owned || QFileInfo::exists(part))
            continue;
        // Made here, so that a folder that cannot be written fails before
        // anything is asked of the device.
        QFile probe(part);
        // NewOnly fails if the file has appeared since the test above, so a run never takes over a
        // file it did not make. The empty file stays on disk and holds the name.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error = Tr("Playback.The download folder %1 cannot be written to.").arg(QFileInfo(target).path());
            return QString();
        }
        return part;
    }
    error = Tr("Playback.The download folder %1 cannot be written to.").arg(QFileInfo(target).path());
    return QString();
}

// Runs with m_lock held, so the message is only stored here; EmitMessages sends it once
// StartUnderLock has returned. The failed status keeps later ticks from trying the entry again.
void CDownloadList::FailAtOnce(int id, CDownloadListItem *row, _DownItem *item, const QString &text)
{
    SetRowStatus(row, item, kFailed);
    row->setCompletePercentage(Tr("Playback.Failed"));
    row->setToolTip(text);
    m_messages.emplace_back(id, text);
}

void CDownloadList::EmitMessages()
{
    // Emitted without the lock: a receiver may call the list again.
    std::vector<std::pair<int, QString>> messages;
    // Swapped out first: a receiver that starts another download adds to the emptied member, not
    // to the vector being walked.
    messages.swap(m_messages);
    for (const auto &message : messages)
        emit sig_downLoadMessage(message.first, message.second);
}

void CDownloadList::StartOneItemtoDownLoad()
{
    StartUnderLock();
    EmitMessages();
}

// Walks the rows from the top and starts the first waiting entry that can run. One whose device is
// not logged in, or whose channel is being played back, stays waiting for a later tick; one that
// fails is marked and the walk goes on, so it does not hold up the rows below.
void CDownloadList::StartUnderLock()
{
    QMutexLocker lock(&m_lock);
    if (m_downloading)
        return;
    for (int i = 0; i < count(); ++i) {
        const int id = EntryIdOf(i);
        _DownItem *item = GetMapInfo(id);
        CDownloadListItem *row = Row(i);
        if (!item || !row || item->status != kWaiting)
            continue;
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(item->devId));
        if (!device || device->loginHandle == 0)
            continue;
        // The pane has a lock of its own, taken inside m_lock and released at the end of this
        // block. Code that needs both must take them in the same order.
        if (CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlaybackWndInfo(item->devId, item->channel)) {
            auto paneLock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_DEVICE_PLAYBACK)
                continue;
        }
        if (item->kind == kFileKind && item->files.empty())
            continue;
        QString error;
        const QString target = TargetPath(*item, *device.get(), error);
        const QString part = target.isEmpty() ? QString() : NewPartFile(*item, target, error);
        if (part.isEmpty()) {
            FailAtOnce(id, row, item, error);
            continue;
        }
        const QByteArray path = part.toUtf8();
        CPlaybackHandle *handle = CPlaybackHandle::Instance();
        bool started = false;
        uint64_t playId = 0;
        if (item->kind == kFileKind) {
            Series_Play_Info info;
            info.local = 0;
            info.devId = item->devId;
            info.channel = static_cast<uint32_t>(item->channel);
            info.window = -1;
            info.reserved0 = -1;
            info.currentFile = 0;
            info.devType = Series_Play_Info::kPlaySdkTypeNotKnown;
            info.files = item->files;
            info.picture = 0;
            info.snapshot = IsPictureRecord(item->files.front()) ? 1 : 0;
            started = handle->StartNetSeriesDownLoad(info, path.constData());
            // Read after the call, which fills in the play id; the stop and all reports refer to
            // the download by it.
            playId = info.playId;
        } else {
            Time_Play_Info info;
            info.devId = item->devId;
            info.channel = static_cast<uint32_t>(item->channel);
            info.begin = item->startTime;
            info.end = item->endTime;
            info.window = -1;
            started = handle->StartNetTimeDownLoad(info, path.constData());
            playId = info.playId;
        }
        if (!started) {
            // NewPartFile has already made the file, and with no run there will be no stop answer
            // to clean it up.
            QFile::remove(part);
            FailAtOnce(id, row, item, Tr("Playback.The download could not be started"));
            continue;
        }
        item->playId = playId;
        // Recorded before the lock is let go, so a report from another thread finds the partial
        // file and the loading status in place.
        m_files[playId] = FileWork{part, target, false};
        SetRowStatus(row, item, kLoading);
        m_downloading = true;
        m_currentRow = i;
        // Reports go by this id, since the row number above changes when rows over it are removed.
        m_runningId = id;
        return;
    }
}

// ---- Progress and status -------------------------------------------------------

void CDownloadList::SendDownPoseSignal(unsigned int playId, int position)
{
    // Takes no lock itself, and its caller must not hold m_lock: on the list's own thread the slot
    // runs at once and locks it.
    emit sig_downLoadPose(playId, position);
}

void CDownloadList::SetRowStatus(CDownloadListItem *row, _DownItem *item, int status)
{
    item->status = status;
    if (row)
        row->setData(34, status);
}

// Starts nothing itself: the next timer tick sees the cleared flag and picks the next waiting
// entry.
void CDownloadList::EndRunning()
{
    m_downloading = false;
    m_currentRow = -1;
    m_runningId = 0;
}

// The kind must select the stop that matches the start used. With keep, the partial file is only
// marked and is renamed in OnStopAnswered, after the stop has been answered; without it, the file
// is removed right away.
void CDownloadList::StopDownload(_DownItem *item, bool keep)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (item->kind == kFileKind)
        handle->StopNetSeriesDownLoad(static_cast<long>(item->playId));
    else
        handle->StopNetTimeDownLoad(static_cast<long>(item->playId));
    if (keep) {
        auto it = m_files.find(item->playId);
        if (it != m_files.end())
            it->second.keep = true;
    } else {
        DropPartial(item->playId);
    }
}

void CDownloadList::DropPartial(uint64_t playId)
{
    auto it = m_files.find(playId);
    if (it == m_files.end())
        return;
    // The record stays: NewPartFile goes on treating the name as taken, and OnStopAnswered tries
    // the removal again in case the file was still open now.
    it->second.keep = false;
    QFile::remove(it->second.part);
}

void CDownloadList::slot_DownLoadPose(ulong playId, int position)
{
    QMutexLocker lock(&m_lock);
    if (!m_downloading || m_runningId == 0)
        return;
    _DownItem *item = GetMapInfo(m_runningId);
    CDownloadListItem *row = Row(RowOfEntry(m_runningId));
    // A queued position may arrive after its run ended and another began; the play id keeps it off
    // the new row.
    if (!item || !row || item->playId != playId)
        return;
    if (position >= 0 && position < kDownloadEndPosition) {
        row->setCompletePercentage(position);
    } else if (position == kDownloadEndPosition) {
        row->setCompletePercentage(QStringLiteral("100%"));
        // Marked done before the stop, so a status report still to come finds an entry that is no
        // longer loading and cannot drop the finished file.
        SetRowStatus(row, item, kDone);
        StopDownload(item, true);
        EndRunning();
    }
}

void CDownloadList::FlushDownloadStatus(unsigned int playId, int status, const QString &)
{
    QMutexLocker lock(&m_lock);
    for (int i = 0; i < count(); ++i) {
        const int id = EntryIdOf(i);
        _DownItem *item = GetMapInfo(id);
        // Entries that were never started all have play id 0, so 0 must not match any of them.
        if (!item || item->playId != playId || playId == 0)
            continue;
        // A report for a download that already ended changes nothing.
        if (item->status != kLoading)
            return;
        CDownloadListItem *row = Row(i);
        if (status != kLoading) {
            // The running marks are cleared for any status but loading. DropPartial comes before
            // the record is erased, since the record holds the file's path.
            if (id == m_runningId)
                EndRunning();
            // Refused or failed: what was written is of no use.
            DropPartial(playId);
            // A refused start has nothing to stop, so no answer will come.
            if (status == kWaiting)
                m_files.erase(playId);
        }
        // A refused start puts the entry back to waiting, so a later tick tries it again under a
        // new play id.
        SetRowStatus(row, item, status);
        switch (status) {
        case kWaiting:
            row->setCompletePercentage(Tr("Playback.Waiting"));
            break;
        case kStopped:
            row->setCompletePercentage(Tr("Playback.Stop"));
            break;
        case kDone:
            row->setCompletePercentage(QStringLiteral("100%"));
            break;
        case kFailed:
            row->setCompletePercentage(Tr("Playback.Failed"));
            break;
        default:
            break;
        }
        return;
    }
}

void CDownloadList::OnStopAnswered(unsigned int playId)
{
    QMutexLocker lock(&m_lock);
    auto it = m_files.find(playId);
    if (it == m_files.end())
        return;
    // Copied because the erase below ends the life of the record that the iterator points to.
    const FileWork work = it->second;
    m_files.erase(it);
    if (!work.keep) {
        QFile::remove(work.part);
        return;
    }
    // Another file may have taken the name meanwhile: the next free one.
    const QFileInfo final(work.final);
    const QString stem = final.path() + QLatin1Char('/') + final.completeBaseName();
    const QString ext = final.suffix().isEmpty() ? QString() : QLatin1Char('.') + final.suffix();
    // If x.h264 is taken, x_2.h264 is tried next, then x_3.h264. Only the part after the last dot
    // counts as the extension, so dots in a device name stay in the stem.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? work.final : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(ext);
        if (QFileInfo::exists(name))
            continue;
        // Qt's rename does not overwrite, so a file that appears after the test makes it fail and
        // the next name is tried.
        if (QFile::rename(work.part, name))
            return;
    }
    QFile::remove(work.part);
}

// ---- Stop, resume, delete ---------------------------------------------------------

void CDownloadList::slot_itemPause(bool paused, CDownloadListItem *row)
{
    const int id = row ? row->data(33).toInt() : 0;
    _DownItem *item = GetMapInfo(id);
    if (!item)
        return;
    if (paused) {
        // Never started, so there is no download to stop, and the entry keeps its status.
        if (item->playId == 0)
            return;
        // Read before the status is overwritten; only a download that was loading is stopped at
        // the device.
        const bool running = item->status == kLoading;
        SetRowStatus(row, item, kStopped);
        row->setCompletePercentage(Tr("Playback.Stop"));
        if (running)
            StopDownload(item, false);
        if (id == m_runningId)
            EndRunning();
    } else {
        // Back in the queue, where a later tick starts it afresh: the whole range or list again,
        // under a new play id and into a new partial file.
        SetRowStatus(row, item, kWaiting);
        row->setCompletePercentage(Tr("Playback.Waiting"));
    }
}

void CDownloadList::slot_itemRemoved(CDownloadListItem *row)
{
    const int id = row ? row->data(33).toInt() : 0;
    _DownItem *item = GetMapInfo(id);
    if (!item)
        return;
    // Stopped first, so DeleteDownInfo usually finds nothing loading and asks no question. It does
    // ask if the entry was resumed and started within the wait.
    if (item->status == kLoading)
        slot_itemPause(true, row);
    // The wait lets the stop reach the device before the row goes; the row
    // is found again by its entry id, since rows may move meanwhile.
    QPointer<CDownloadList> self(this);
    QTimer::singleShot(kDownloadDeleteWaitMs, this, [self, id] {
        if (!self)
            return;
        const int index = self->RowOfEntry(id);
        if (index >= 0)
            self->DeleteDownInfo(index);
    });
}

void CDownloadList::DeleteDownInfo(int row)
{
    const int id = EntryIdOf(row);
    bool loading = false;
    {
        QMutexLocker lock(&m_lock);
        _DownItem *item = GetMapInfo(id);
        if (!item)
            return;
        // Only decides whether to ask. The status is read again after the box, since the download
        // may have ended while it was open.
        loading = item->status == kLoading;
    }
    if (loading) {
        // Asked without the lock: the box's event loop delivers reports.
        TipsDlg box(this);
        if (box.ExecWithStyle(Tr("Playback.This item is loading now,are you sure to stop it?"), Tr("Prompt"), false,
                              wdkit::TIPS_WARNING)
            != QDialog::Accepted)
            return;
    }
    QMutexLocker lock(&m_lock);
    _DownItem *item = GetMapInfo(id);
    // The row passed in may have moved while the box was open, so it is looked up again by id; an
    // entry already gone ends the call.
    const int index = RowOfEntry(id);
    if (!item || index < 0)
        return;
    if (item->status == kLoading) {
        StopDownload(item, false);
        if (id == m_runningId)
            EndRunning();
    } else if (item->status != kDone && item->playId != 0) {
        // Covers what a stopped or failed run may have left. A done entry is passed over on
        // purpose: clearing its keep mark before the stop is answered would make OnStopAnswered
        // remove the finished file.
        DropPartial(item->playId);
    }
    DelMapInfo(id);
    // Keeps the running row's number right after the removal: with row 2 removed, a running row 5
    // becomes 4.
    if (m_currentRow == index)
        m_currentRow = -1;
    else if (m_currentRow > index)
        --m_currentRow;
    lock.unlock();
    // The list reports the removal: not under the lock.
    removeItem(index);
}
