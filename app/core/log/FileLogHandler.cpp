#include "FileLogHandler.h"

#include "AppClock.h"
#include "CalendarTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<bool> CFileLogHandler::s_forceFlush{false};

namespace {

constexpr int kStdErr = 2;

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
    record.SetSequence(static_cast<uint32_t>(m_sequence++));
    std::string text;
    record.GetFormatedMessage(text, m_detailed);

    if (m_fd == -1)
        return true;
    if (m_fd == kStdErr)
        return WriteAll(kStdErr, text.data(), text.size());
    if (m_buffer.empty())
        return true;

    // A record longer than the free room goes out in pieces, each written
    // before the next is copied in.
    size_t offset = 0;
    do {
        const size_t room = m_buffer.size() - static_cast<size_t>(m_length);
        const size_t n = std::min(room, text.size() - offset);
        std::memcpy(m_buffer.data() + m_length, text.data() + offset, n);
        m_length += static_cast<int32_t>(n);
        offset += n;
        s_forceFlush = true;
        if (m_length > 0 && FlushRecords() < 0)
            return false;
        RotateIfFull();
    } while (offset < text.size());
    return true;
}

void CFileLogHandler::RotateIfFull()
{
    struct stat st { };
    if (m_fd < 0 || m_fd == kStdErr || fstat(m_fd, &st) != 0)
        return;
    if (static_cast<uint64_t>(st.st_size) >= m_sizeLimit) {
        CloseFile();
        OpenLogFile();
    }
}

int CFileLogHandler::FlushRecords()
{
    bool reopened = false;
    while (m_fd != -1 && m_fd != kStdErr && !m_buffer.empty()) {
        if (m_length == 0)
            return 0;
        const ssize_t n = ::write(m_fd, m_buffer.data(), static_cast<size_t>(m_length));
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
    std::snprintf(stamp, sizeof(stamp), "_%02d_%02d_%02d_%02d_%02d_%02d.log", local.year, local.month, local.day,
                  local.hour, local.minute, local.second);
    const std::string name = m_baseName + stamp;
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    CloseFile();
    m_fd = fd;
    m_currentFile = name;
    return true;
}

void CFileLogHandler::CloseFile()
{
    if (m_fd >= 0 && m_fd != kStdErr)
        ::close(m_fd);
    if (m_fd != kStdErr)
        m_fd = -1;
}

bool CFileLogHandler::MakeSureDirectoryExist(const char *path)
{
    if (!path)
        return false;
    const std::string text(path);
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '/' && text[i] != '\\')
            continue;
        const std::string dir = text.substr(0, i);
        struct stat st { };
        if (::stat(dir.c_str(), &st) == 0)
            continue;
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

void CFileLogHandler::SetBuffer(int size)
{
    if (size == static_cast<int>(m_buffer.size()))
        return;
    m_buffer.assign(static_cast<size_t>(std::max(size, kLeastBufferSize)), '\0');
    m_length = 0;
}

void CFileLogHandler::ForceFlush()
{
    s_forceFlush = true;
}
