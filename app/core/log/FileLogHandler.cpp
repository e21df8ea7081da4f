/*
 * Turns log records into text and writes them to a series of size-limited files, or straight to
 * standard error. For a file, Publish copies the text into m_buffer piece by piece, FlushRecords
 * writes what is pending, and StartNextFile changes files when RoomInFile runs out. m_fd steers
 * this: -1 means records are dropped, 2 means standard error. m_fileSize plus m_length is what the
 * open file will hold, so StartNextFile writes the pending bytes before OpenLogFile resets
 * m_fileSize.
 */
#include "FileLogHandler.h"

#include "AppClock.h"
#include "CalendarTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<bool> CFileLogHandler::s_forceFlush{false};

namespace {

constexpr int kStdErr = 2;
// Names of one second tried for a new file before giving up.
constexpr int kNameTries = 1000;

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CFileLogHandler::CFileLogHandler(_level_ level, const char *baseName, uint32_t sizeLimit, bool toStdErr,
                                 bool detailed) :
    m_detailed(detailed), m_level(level), m_baseName(baseName ? baseName : ""), m_sizeLimit(sizeLimit)
{
    if (toStdErr) {
        m_fd = kStdErr;
        return;
    }
    if (level == LOG_OFF)
        return;
    if (MakeSureDirectoryExist(m_baseName.c_str()))
        OpenLogFile();
    SetBuffer(kBufferSize);
}

CFileLogHandler::~CFileLogHandler()
{
    FlushRecords();
    CloseFile();
}

bool CFileLogHandler::Publish(CLogRecord &record)
{
    if (m_level == LOG_OFF || record.Level() < m_level)
        return true;
    // The number is taken before the checks for an open file, so a record dropped there still uses
    // one up, while one below the level does not.
    record.SetSequence(static_cast<uint32_t>(m_sequence++));
    std::string text;
    record.GetFormatedMessage(text, m_detailed);

    if (m_fd == -1)
        return true;
    if (m_fd == kStdErr)
        return WriteAll(kStdErr, text.data(), text.size());
    if (m_buffer.empty())
        return true;

    // A record the rest of the file cannot take starts the next file; one
    // longer than a whole file fills files in pieces.
    if (RoomInFile() < text.size() && m_fileSize + static_cast<uint64_t>(m_length) > 0) {
        // A result of 1 means no file could be opened: the record is dropped yet counts as
        // success, while a failed write gives false.
        const int next = StartNextFile();
        if (next != 0)
            return next > 0;
    }
    // A record longer than the free room goes out in pieces, each written
    // before the next is copied in.
    size_t offset = 0;
    // With a limit of 100 and an empty file, a record of 250 bytes goes out as 100, 100 and 50, in
    // three files.
    do {
        if (RoomInFile() == 0) {
            const int next = StartNextFile();
            if (next != 0)
                return next > 0;
        }
        const size_t room = static_cast<size_t>(
            std::min<uint64_t>(m_buffer.size() - static_cast<size_t>(m_length), RoomInFile()));
        const size_t n = std::min(room, text.size() - offset);
        std::memcpy(m_buffer.data() + m_length, text.data() + offset, n);
        m_length += static_cast<int32_t>(n);
        offset += n;
        s_forceFlush = true;
        if (m_length > 0 && FlushRecords() < 0)
            return false;
    } while (offset < text.size());
    return true;
}

uint64_t CFileLogHandler::RoomInFile() const
{
    // No limit: the file takes everything.
    if (m_sizeLimit == 0)
        return UINT64_MAX;
    const uint64_t used = m_fileSize + static_cast<uint64_t>(m_length);
    // Compared first because the subtraction is unsigned and would wrap once used passes the
    // limit.
    return used >= m_sizeLimit ? 0 : m_sizeLimit - used;
}

int CFileLogHandler::StartNextFile()
{
    // FlushRecords may return 0 after a short write with bytes still pending, hence the loop.
    while (m_length > 0) {
        const int flushed = FlushRecords();
        if (flushed < 0)
            return flushed;
    }
    if (!OpenLogFile()) {
        // The full file takes nothing more: later records are dropped.
        CloseFile();
        return 1;
    }
    return 0;
}

int CFileLogHandler::FlushRecords()
{
    bool reopened = false;
    // Goes round again only after an interrupted write, or once after reopening, when the pending
    // bytes go to the new file.
    while (m_fd != -1 && m_fd != kStdErr && !m_buffer.empty()) {
        if (m_length == 0)
            return 0;
        const ssize_t n = ::write(m_fd, m_buffer.data(), static_cast<size_t>(m_length));
        if (n > 0)
            m_fileSize += static_cast<uint64_t>(n);
        if (n == m_length) {
            m_length = 0;
            return 0;
        }
        if (n > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + n, static_cast<size_t>(m_length - n));
            m_length -= static_cast<int32_t>(n);
            return 0;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write of no bytes sets no errno, so it is treated as an input/output error.
        const int error = n < 0 ? errno : EIO;
        CloseFile();
        if (error == ENOSPC)
            return -2;
        if (reopened || !OpenLogFile())
            return -1;
        reopened = true;
    }
    return -1;
}

bool CFileLogHandler::OpenLogFile()
{
    const CalendarTime local = LocalCalendarTime(CAppClock::Seconds()).value_or(CalendarTime{});
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "_%02d_%02d_%02d_%02d_%02d_%02d", local.year, local.month, local.day,
                  local.hour, local.minute, local.second);
    // Within one second the names of this handler's earlier files are taken:
    // the search goes on after the last.
    int first = 0;
    if (m_lastStamp == stamp)
        first = m_lastSequence + 1;
    for (int sequence = first; sequence < first + kNameTries; ++sequence) {
        const std::string name =
            m_baseName + stamp + (sequence > 0 ? "_" + std::to_string(sequence) : std::string()) + ".log";
        // O_EXCL makes the test for a taken name and the creation one step, so no existing file is
        // opened.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Closed only now that a new one is open, so a failed search leaves the earlier file as it
        // was.
        CloseFile();
        m_fd = fd;
        m_currentFile = name;
        m_fileSize = 0;
        m_lastStamp = stamp;
        m_lastSequence = sequence;
        return true;
    }
    return false;
}

void CFileLogHandler::CloseFile()
{
    if (m_fd >= 0 && m_fd != kStdErr)
        ::close(m_fd);
    // Standard error stays set, since -1 would make Publish drop records.
    if (m_fd != kStdErr)
        m_fd = -1;
}

bool CFileLogHandler::MakeSureDirectoryExist(const char *path)
{
    if (!path)
        return false;
    const std::string text(path);
    // Starting at 1 skips a leading separator; "a/b/log" creates "a" and "a/b", while "log" is
    // left as the start of the file name.
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '/' && text[i] != '\\')
            continue;
        const std::string dir = text.substr(0, i);
        struct stat st { };
        if (::stat(dir.c_str(), &st) == 0)
            continue;
        // EEXIST is accepted because the folder may have appeared since the stat.
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

void CFileLogHandler::SetBuffer(int size)
{
    if (size == static_cast<int>(m_buffer.size()))
        return;
    // The minimum is applied before the cast, so a negative size cannot become a huge one.
    m_buffer.assign(static_cast<size_t>(std::max(size, kLeastBufferSize)), '\0');
    m_length = 0;
}

void CFileLogHandler::ForceFlush()
{
    s_forceFlush = true;
}
