/*
 * Downloads recordings and pictures from a device into local files and reports progress through a
 * callback. GetFileByName fetches one file, while GetFileByTime searches a range and may fetch
 * several in turn. Both fill a Session and pass it to Begin, which opens the local file, registers
 * the session and starts the first transfer. Data arrive in DownloadDataFunc on the connection's
 * thread; at a file's end it wakes ChainThread, which closes the old channel and starts the next
 * file. The session's mutex guards what these threads share, and Stop takes everything down in a
 * fixed order.
 */
#include "session/Download.h"

#include "session/ChannelParams.h"
#include "session/ControlReply.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/DvrDownLoadChannel.h"
#include "session/FileNoConvert.h"
#include "session/RecordTime.h"

#include <mortar/ThreadReaper.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr int kControlWait_ms = 5000;
constexpr unsigned long kThreadStopWait_ms = 10000;
constexpr int kSearchWait_ms = 20000;
constexpr size_t kSearchCapacity = 256;
// A page with fewer files than this tells SearchPlayBack that the range is exhausted.
constexpr int kFilesPerSearch = 64;
constexpr size_t kMaxFolder = 128;
constexpr size_t kMaxName = 63;
constexpr size_t kMaxPath = 255;
// The device puts a head of its own before a picture's bytes.
constexpr int kPictureHead = 16;
constexpr auto kBeforeNextFile = std::chrono::milliseconds(200);

enum Kind { kPicture = 0, kStream = 1, kAvi = 2 };

bool IsPictureName(const NET_SDK_FILE_DATA &file)
{
    return std::string(file.name, strnlen(file.name, sizeof file.name)).find(".jpg") != std::string::npos;
}

} // namespace

// One download, kept alive by shared pointers: the session table, the chain thread and a running
// data callback each hold one. Fields above the mutex are mostly set before the session is
// registered and stay as they are.
struct CDownLoad::Session : std::enable_shared_from_this<Session> {
    ~Session()
    {
        // The last reference may be dropped by the chain thread itself, which cannot join itself,
        // and destroying a joinable std::thread would terminate the process. So the thread is
        // handed over instead.
        if (worker.joinable())
            KQ_LIB::RetireThread(std::move(worker), workerEnd);
        if (device)
            device->device_DecRef();
    }

    long handle = 0;
    CDvrDevice *device = nullptr; // referenced
    std::string address;
    int firstChannel = 0;
    int64_t totalKB = 0;
    // Bytes received over all files, without the devices' heads. -1 means that the whole download
    // is complete.
    std::atomic<int64_t> received{0};
    // Cleared while the download runs, so after registration it is read and changed under the
    // mutex although it stands above it. Callers copy it and call the copy after unlocking.
    NET_SDK_PosCallBack pos = nullptr;
    long user = 0;
    std::string folder;
    bool single = false;
    bool avi = false;
    // The thread running the caller's callback, while it runs.
    std::atomic<std::thread::id> calling{};

    std::mutex mutex; // everything below
    std::vector<NET_SDK_FILE_DATA> files;
    size_t index = 0;
    int kind = kStream;
    std::unique_ptr<CFileNoConvert> writer;
    // Unlike received, this counts the head as well, because it tells how much of the head is
    // still to come.
    int64_t fileReceived = 0;               // bytes of the current file
    // Whoever swaps it for null under the mutex has to close it, so two threads never close the
    // same channel.
    CDvrDownLoadChannel *current = nullptr; // referenced
    bool stopping = false;
    // Set at a file's end and cleared by the chain thread. As a flag it survives an end that comes
    // before the thread has begun to wait.
    bool nextDue = false;
    std::condition_variable wake;
    std::thread worker;
    KQ_LIB::ThreadEnd workerEnd;
};

namespace {

using Session = CDownLoad::Session;

// The local name of a file of a range.
std::string OutputName(const Session &s, const NET_SDK_FILE_DATA &file, int kind)
{
    const char *extension = kind == kPicture ? "jpg" : kind == kAvi ? "avi" : "h264";
    char name[256];
    std::snprintf(name, sizeof name, "00_%s_%02d_%04d%02d%02d_%02d%02d%02d.%s", s.address.c_str(),
                  s.firstChannel + 1, file.start.year, file.start.month, file.start.day, file.start.hour,
                  file.start.minute, file.start.second, extension);
    return name;
}

// Data of the device, on the file connection's thread.
int DownloadDataFunc(CDvrChannel *, unsigned char *data, int length, int *, void *user)
{
    auto *raw = static_cast<Session *>(user);
    if (!raw)
        return -1;
    // The caller may stop the download from its callback: the session lives
    // until this call returns.
    const std::shared_ptr<Session> s = raw->shared_from_this();
    // A length of -1 marks the end of the current file. In single-file mode the writer stays open,
    // so the next file's data are added to the same local file; otherwise it is closed here and
    // ChainThread opens another.
    if (length == -1) {
        bool more;
        NET_SDK_PosCallBack pos = nullptr;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->single)
                s->writer.reset();
            ++s->index;
            s->fileReceived = 0;
            more = s->index < s->files.size();
            if (more) {
                s->nextDue = true;
                s->wake.notify_all();
            } else {
                s->writer.reset();
                s->files.clear();
                s->received.store(-1);
                // Taking the callback out of the session makes the closing call with -1 happen
                // once, with no progress call after it.
                pos = std::exchange(s->pos, nullptr);
            }
        }
        if (pos) {
            // The callback runs without the mutex, because the caller may stop the download from
            // inside it and Stop locks the same mutex, which is not recursive.
            s->calling.store(std::this_thread::get_id());
            pos(s->handle, static_cast<long>(s->totalKB), -1, s->user);
            s->calling.store(std::thread::id());
        }
        return 1;
    }
    if (!data || length <= 0)
        return 1;
    int written;
    int64_t counted;
    NET_SDK_PosCallBack pos;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        // Once the download has failed or been stopped there is no writer, and data still on the
        // way are dropped.
        if (!s->writer)
            return 1;
        // The device's head may come in more than one piece. A picture's is
        // not written; a stream's is written but not counted.
        const int inHead = static_cast<int>(
            std::clamp<int64_t>(kPictureHead - s->fileReceived, 0, static_cast<int64_t>(length)));
        const int skip = s->kind == kPicture ? inHead : 0;
        counted = length - inHead;
        s->fileReceived += length;
        written = s->writer->proc(data + skip, length - skip);
        pos = s->pos;
    }
    const int64_t received = s->received.fetch_add(counted) + counted;
    if (pos) {
        s->calling.store(std::this_thread::get_id());
        // A write that returns -2 is reported by a call of its own, and the usual progress call
        // follows it.
        if (written == -2)
            pos(s->handle, static_cast<long>(s->totalKB), -2, s->user);
        pos(s->handle, static_cast<long>(s->totalKB), static_cast<long>(received / 1024), s->user);
        s->calling.store(std::thread::id());
    }
    return 1;
}

void CloseChannel(CDvrDownLoadChannel *channel)
{
    if (channel) {
        channel->channel_close();
        channel->channel_decRef();
    }
}

// Opens the channel of a file, makes it the current one (its end may come
// before the start's answer) and starts it; 0 or the error.
int StartFile(Session &s, const NET_SDK_FILE_DATA &file)
{
    afk_download_channel_param_s param;
    param.callback = DownloadDataFunc;
    param.user = &s;
    param.file = file;
    param.download = 1;
    // This value stands unless the channel puts a more exact error in its place.
    int error = NET_SDK_ERR_OPEN_CHANNEL;
    param.error = &error;
    auto *channel = static_cast<CDvrDownLoadChannel *>(s.device->device_open_channel(kKindDownload, &param));
    if (!channel)
        return error;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Stop may already have looked for a current channel and found none. A channel opened
        // after that has no other owner, so it is closed here instead of being stored.
        if (!s.stopping) {
            s.current = channel;
            channel = nullptr;
        }
    }
    if (channel) {
        CloseChannel(channel);
        return NET_SDK_ERR_OPEN_CHANNEL;
    }
    // The data channel is in place before the device is told to send, and the order goes over a
    // second, short-lived control channel. If it fails, the data channel stays current and the
    // caller has to clean up.
    receivedata_s slot;
    afk_control_channel_param_s control;
    control.callback = ControlStoreResultFunc;
    control.user = &slot;
    control.kind = kControlFile;
    control.channel = file.channel;
    control.fileAction = 0;
    control.download = 1;
    control.file = file;
    CDvrChannel *opened = s.device->device_open_channel(kKindControl, &control);
    return opened ? AwaitControl(opened, slot, kControlWait_ms) : NET_SDK_ERR_OPEN_CHANNEL;
}

// A download of a range that cannot go on: no further data are written.
void EndInFailure(Session &s)
{
    CDvrDownLoadChannel *channel;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.writer.reset();
        s.files.clear();
        channel = std::exchange(s.current, nullptr);
    }
    CloseChannel(channel);
}

// Fetches the next file of a range once the last one ended.
void ChainThread(std::shared_ptr<Session> s)
{
    for (;;) {
        NET_SDK_FILE_DATA file;
        CDvrDownLoadChannel *previous;
        std::string path;
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->wake.wait(lock, [&] { return s->stopping || s->nextDue; });
            if (s->stopping)
                break;
            s->nextDue = false;
            // The list may have been emptied since nextDue was set.
            if (s->index >= s->files.size())
                continue;
            file = s->files[s->index];
            previous = std::exchange(s->current, nullptr);
            s->kind = IsPictureName(file) ? kPicture : s->avi ? kAvi : kStream;
            path = s->folder + "/" + OutputName(*s, file, s->kind);
        }
        // The file's channel number is free again only once the last is closed.
        CloseChannel(previous);
        // These steps touch no shared state and may take time, so they run without the mutex.
        if (file.size <= 0 || path.size() > kMaxPath || !MakeSureDirectoryPath(s->folder.c_str())) {
            EndInFailure(*s);
            continue;
        }
        if (!s->single) {
            std::unique_lock<std::mutex> lock(s->mutex);
            // Waiting on the condition instead of sleeping lets Stop cut the 200 ms short.
            if (s->wake.wait_for(lock, kBeforeNextFile, [&] { return s->stopping; }))
                break;
            auto writer = std::make_unique<CFileNoConvert>();
            if (writer->start(path.c_str()) != 0) {
                // EndInFailure takes the same mutex, so it must be free before the call.
                lock.unlock();
                EndInFailure(*s);
                continue;
            }
            s->writer = std::move(writer);
        }
        if (StartFile(*s, file) != 0)
            EndInFailure(*s);
    }
    s->workerEnd->Mark();
}

// The order matters. The chain thread is ended first, since it could still make a new channel
// current, and it needs the mutex to finish, so the lock is not held while joining. Then the
// channel is closed, and the writer goes last, when no callback on another thread can be using it.
void Stop(const std::shared_ptr<Session> &s)
{
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stopping = true;
        s->wake.notify_all();
    }
    if (s->worker.joinable())
        KQ_LIB::JoinWithin(s->worker, s->workerEnd, kThreadStopWait_ms);
    CDvrDownLoadChannel *channel;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        channel = std::exchange(s->current, nullptr);
    }
    // Waits for a data callback running on another thread.
    CloseChannel(channel);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->writer.reset();
    s->files.clear();
    s->pos = nullptr;
}

} // namespace

CDownLoad::~CDownLoad()
{
    m_sessions.StopOfDevice(nullptr, Stop);
}

// The device reference taken here belongs to the session and is given back by its destructor, so
// callers can give up at any point by dropping the pointer.
std::shared_ptr<CDownLoad::Session> CDownLoad::NewSession(CDvrDevice *device, NET_SDK_PosCallBack pos,
                                                          long user, int &error)
{
    if (!CDvrDevice::TakeRef(device, error))
        return nullptr;
    auto s = std::make_shared<Session>();
    s->device = device;
    s->address = device->Address();
    s->pos = pos;
    s->user = user;
    return s;
}

// Needs a session with at least one file and its kind set. Until the session is added, a failure
// needs no cleanup; after that it must go through StopHandle, which also removes it from the
// table.
long CDownLoad::Begin(const std::shared_ptr<Session> &s, const char *path, int &error)
{
    auto writer = std::make_unique<CFileNoConvert>();
    if (writer->start(path) != 0) {
        error = NET_SDK_ERR_LOCAL_FILE;
        return 0;
    }
    s->writer = std::move(writer);
    s->handle = m_sessions.NextHandle();
    // Copied before the session is registered: from then on another thread may stop it and empty
    // the list.
    const NET_SDK_FILE_DATA first = s->files.front();
    m_sessions.Add(s);
    if (s->files.size() > 1) {
        // Must exist before the thread starts, as ChainThread marks it on its way out.
        s->workerEnd = std::make_shared<KQ_LIB::CThreadEnd>();
        try {
            s->worker = std::thread(ChainThread, s);
        } catch (...) {
            m_sessions.StopHandle(s->handle, Stop);
            error = NET_SDK_ERR_NO_MEMORY;
            return 0;
        }
    }
    const int result = StartFile(*s, first);
    if (result != 0) {
        m_sessions.StopHandle(s->handle, Stop);
        error = result;
        return 0;
    }
    return s->handle;
}

long CDownLoad::GetFileByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, const char *path,
                              NET_SDK_PosCallBack pos, long user, int &error)
{
    if (!file || !path || !*path) {
        error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    auto s = NewSession(device, pos, user, error);
    if (!s)
        return 0;
    s->files.push_back(*file);
    s->files.front().name[sizeof file->name - 1] = '\0';
    s->firstChannel = file->channel;
    s->totalKB = file->size;
    s->kind = IsPictureName(*file)                            ? kPicture
        : std::string(path).find(".avi") != std::string::npos ? kAvi
                                                              : kStream;
    return Begin(s, path, error);
}

long CDownLoad::GetFileByTime(CDvrDevice *device, const NET_SDK_FINDINFO &find, const char *folder,
                              bool singleFile, NET_SDK_PosCallBack pos, long user, bool asAvi, int &error)
{
    // strnlen looks at no more than 129 characters: a folder of 128 passes, a longer one is
    // refused without being read to its end.
    if (!folder || !*folder || strnlen(folder, kMaxFolder + 1) > kMaxFolder) {
        error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    auto s = NewSession(device, pos, user, error);
    if (!s)
        return 0;
    s->files = SearchPlayBack(device, find, kSearchCapacity, error);
    if (s->files.empty())
        return 0;
    const bool pictures = find.recordType >= 10;
    s->kind = pictures ? kPicture : asAvi ? kAvi : kStream;
    // Pictures are never joined; each gets a local file of its own even if a single file was asked
    // for.
    s->single = !pictures && singleFile;
    s->avi = asAvi;
    s->folder = folder;
    s->firstChannel = find.channel;
    for (const NET_SDK_FILE_DATA &f : s->files)
        s->totalKB += f.size;
    const std::string name = OutputName(*s, s->files.front(), s->kind);
    const std::string path = s->folder + "/" + name;
    if (name.size() > kMaxName || path.size() > kMaxPath || !MakeSureDirectoryPath(folder)) {
        error = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    return Begin(s, path.c_str(), error);
}

// Searches page by page, starting each further page at the start time of the last file found. With
// full pages that begin with that file again, the first brings 64 files and the next 63 new ones,
// and so on up to capacity. An error after the first page keeps what was found.
std::vector<NET_SDK_FILE_DATA> CDownLoad::SearchPlayBack(CDvrDevice *device, const NET_SDK_FINDINFO &find,
                                                         size_t capacity, int &error)
{
    std::vector<NET_SDK_FILE_DATA> found;
    NET_SDK_FINDINFO query = find;
    NET_SDK_FILE_DATA page[kFilesPerSearch];
    while (found.size() < capacity) {
        int count = 0;
        const int result =
            m_config.QueryRecordFileByName(device, query, page, kFilesPerSearch, &count, kSearchWait_ms);
        if (result != 0) {
            if (found.empty())
                error = result;
            break;
        }
        // A search from the last file's start finds that file again.
        int first = 0;
        if (!found.empty() && count > 0 &&
            std::strncmp(page[0].name, found.back().name, sizeof page[0].name) == 0)
            first = 1;
        const size_t before = found.size();
        for (int i = first; i < count && found.size() < capacity; ++i)
            found.push_back(page[i]);
        // A full page that adds nothing new would be asked for again forever, so it ends the
        // search too.
        if (count != kFilesPerSearch || found.size() == before)
            break;
        query.start = ToTime(found.back().start);
    }
    if (found.empty()) {
        if (error == 0)
            error = NET_SDK_ERR_NO_RECORD;
        return found;
    }
    // Trims the outer files to the range asked for. For a search from 10:00 to 11:00, files of
    // 09:50 to 10:20 and 10:50 to 11:10 become 10:00 to 10:20 and 10:50 to 11:00. The trimmed
    // start also shows in the local file name.
    if (CalendarOrder(found.front().start) < CalendarOrder(find.start))
        found.front().start = ToSystemTime(find.start);
    if (CalendarOrder(found.front().end) > CalendarOrder(find.end))
        found.front().end = ToSystemTime(find.end);
    if (found.size() > 1 && CalendarOrder(found.back().end) > CalendarOrder(find.end))
        found.back().end = ToSystemTime(find.end);
    return found;
}

int CDownLoad::StopGetFile(long handle)
{
    // Taking the session out of the table leaves a second stop of the same handle nothing to take.
    auto s = m_sessions.Take(handle);
    if (!s) {
        // A logout or a lost connection stops it now: done once that stop is.
        const bool leaving = m_sessions.AwaitLeaving(
            handle, [](const Session &l) { return l.calling.load() == std::this_thread::get_id(); });
        return leaving ? 0 : NET_SDK_ERR_INVALID_HANDLE;
    }
    m_sessions.StopTaken(s, Stop);
    return 0;
}

int CDownLoad::GetDownloadPos(long handle)
{
    auto s = m_sessions.Find(handle);
    if (!s)
        return NET_SDK_ERR_INVALID_HANDLE;
    const int64_t received = s->received.load();
    if (received == -1)
        return 100;
    if (received <= 0 || s->totalKB <= 0)
        return 0;
    // With 512000 bytes received of 2000 KB this gives 500 * 100 / 2000 = 25. The cap at 100
    // covers files that turn out larger than the size they were listed with.
    return static_cast<int>(std::min<int64_t>(100, (received / 1024) * 100 / s->totalKB));
}

int CDownLoad::CloseChannelOfDevice(CDvrDevice *device)
{
    m_sessions.StopOfDevice(device, Stop);
    return 0;
}
