// The record search: pages of the device's record files gathered on the
// adapter's query thread and handed to the application in one callback.

#include "NetTimes.h"
#include "SDKKQConnect.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kPageEntries = 64;
constexpr int kPageWait_ms = 5000;
// Record type codes from here on ask for pictures: 10 all of them, 11 to 14
// one type; the device searches its pictures for these.
constexpr int kFirstPictureRecordType = 10;

bool EndsNextDay(const NET_SDK_SYSTEM_TIME &start, const NET_SDK_SYSTEM_TIME &end)
{
    const auto date = [](const NET_SDK_SYSTEM_TIME &t) { return (int64_t(t.year) * 100 + t.month) * 100 + t.day; };
    return date(end) > date(start);
}

bool EndsEarlierInTheDay(const NET_SDK_SYSTEM_TIME &start, const NET_SDK_SYSTEM_TIME &end)
{
    const auto secs = [](const NET_SDK_SYSTEM_TIME &t) { return (int64_t(t.hour) * 60 + t.minute) * 60 + t.second; };
    return secs(end) < secs(start);
}

} // namespace

// One accepted record search: the request's copy and the callback.
struct CSDKKQConnect::Search
{
    CSDKKQConnect *adapter = nullptr;
    RQ_QUERY_RECORD request{};
    KQ_RecordQueryCallBack callback = nullptr;
    uint64_t user = 0;
};

int64_t CSDKKQConnect::QueryRecordFile(const RQ_QUERY_RECORD *request, KQ_RecordQueryCallBack callback,
                                       uint64_t user)
{
    if (!request || request->maxResults < 1)
        return -1;
    std::lock_guard<std::mutex> lock(m_queryMutex);
    if (m_searching || m_stopping)
        return -1;
    // The last search's thread may still run its callback, which may be
    // what asks for this search: it is not waited for here. Those that
    // have ended go.
    m_endingQueries.erase(std::remove_if(m_endingQueries.begin(), m_endingQueries.end(),
                                         [](const std::unique_ptr<CMyThread> &t) { return t->isFinished(); }),
                          m_endingQueries.end());
    if (m_queryThread)
        m_endingQueries.push_back(std::move(m_queryThread));
    auto *search = new (std::nothrow) Search;
    if (!search)
        return -1;
    search->adapter = this;
    search->request = *request;
    search->callback = callback;
    search->user = user;
    m_searching = true;
    m_queryThread = std::make_unique<CMyThread>();
    m_queryThread->SetThreadProcess(QueryRecordFileThread, search);
    m_queryThread->start(QThread::InheritPriority);
    return 0;
}

unsigned long CSDKKQConnect::QueryRecordFileThread(void *argument)
{
    std::unique_ptr<Search> search(static_cast<Search *>(argument));
    // Cleared as the result is handed over, not when this thread ends: by
    // then the next search may run.
    std::atomic<bool> &searching = search->adapter->m_searching;
    if (!search->callback) {
        searching = false;
        return 0;
    }
    const RQ_QUERY_RECORD &request = search->request;
    const int wanted = request.maxResults;
    std::vector<RQ_RECORD_INFO> results;
    std::vector<NET_SDK_FILE_DATA> page;
    try {
        results.assign(size_t(wanted), RQ_RECORD_INFO{});
        page.assign(kPageEntries, NET_SDK_FILE_DATA{});
    } catch (const std::bad_alloc &) {
        searching = false;
        search->callback(nullptr, -1, search->user);
        return 0;
    }

    NET_SDK_FINDINFO find{};
    find.channel = request.channel;
    find.recordType = request.recordType;
    kq::LongToNetSDKTime(request.beginTime, &find.start);
    kq::LongToNetSDKTime(request.endTime, &find.end);
    int64_t findStart = request.beginTime;

    int n = -1;
    int64_t lastEnd = 0;
    while (n < wanted && !search->adapter->m_stopping) {
        int count = 0;
        if (NET_SDK_FindFileByName(request.loginHandle, &find, page.data(), kPageEntries, &count,
                                   kPageWait_ms) < 1) {
            // The device's own answer that the range holds no file is an
            // answer: nothing matched, the search did not fail.
            if (n == -1 && NET_SDK_GetLastError() == NET_SDK_ERR_NO_RECORD)
                n = 0;
            break;
        }
        if (n == -1)
            n = 0;
        count = count < 0 ? 0 : (count > kPageEntries ? kPageEntries : count);
        for (int i = 0; i < count && n < wanted; ++i) {
            const NET_SDK_FILE_DATA &file = page[size_t(i)];
            int64_t start = kq::NetSDKSystemTimeToLong(file.start);
            int64_t end = kq::NetSDKSystemTimeToLong(file.end);
            lastEnd = end;
            if (EndsEarlierInTheDay(file.start, file.end)) {
                if (!EndsNextDay(file.start, file.end))
                    continue;
                end = request.endTime; // crosses midnight
            } else if (!(request.beginTime < end)) {
                continue;
            }
            RQ_RECORD_INFO &record = results[size_t(n)];
            record.deviceId = request.deviceId;
            record.flag = request.recordType >= kFirstPictureRecordType ? 1 : 0;
            record.recordType = static_cast<uint8_t>(request.recordType);
            record.channel = static_cast<uint8_t>(file.channel);
            record.startTime = start;
            record.endTime = end;
            std::memcpy(record.fileName, file.name, sizeof file.name);
            record.fileName[sizeof file.name - 1] = '\0';
            record.fileSize = file.size;
            ++n;
        }
        if (count < kPageEntries || request.endTime < lastEnd)
            break;
        // A device that sends the same page again would be asked forever.
        if (lastEnd + 1 <= findStart)
            break;
        findStart = lastEnd + 1;
        kq::LongToNetSDKTime(findStart, &find.start);
    }
    // The result is whole: the next search may be asked for while it is
    // handed over.
    searching = false;
    search->callback(results.data(), n, search->user);
    return 0;
}
