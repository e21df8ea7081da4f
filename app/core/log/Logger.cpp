/*
 * Turns a log call into a record and passes it to the handlers of its logger. logf formats its
 * arguments and calls log, which builds one CLogRecord and gives it to PublishAll; a handler gets
 * that record by reference and can have its text made by GetFormatedMessage. The slot table is
 * shared between threads, so one mutex guards each access to it and stays held while the handlers
 * run.
 */
#include "Logger.h"

#include "AppClock.h"
#include "CalendarTime.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Indexed by the number of the level, so the order must follow _level_: LOG_INFO is 5 and picks
// "INFO".
const char *const kLevelNames[] = {"ALL",  "FINEST",  "FINER",  "FINE", "CONFIG",
                                   "INFO", "WARNING", "SEVERE", "OFF"};

constexpr size_t kFormatBuffer = 1024;

} // namespace

const char *LevelName(_level_ level)
{
    return level >= LOG_ALL && level <= LOG_OFF ? kLevelNames[level] : "";
}

CLogRecord::CLogRecord(_level_ level, const char *loggerName, const char *message, const char *sourceFile,
                       uint32_t sourceLine) :
    m_level(level),
    m_loggerName(loggerName ? loggerName : ""),
    m_message(message ? message : ""),
    m_sourceFile(sourceFile ? sourceFile : ""),
    m_sourceLine(sourceLine)
{
    // One clock reading gives both parts, so they belong together: 12345 ms become 12 s and 345
    // ms.
    const int64_t now = CAppClock::MSecs();
    m_seconds = static_cast<std::time_t>(now / 1000);
    m_milliseconds = static_cast<uint32_t>(now % 1000);
}

void CLogRecord::SetTime(std::time_t seconds, uint32_t milliseconds)
{
    m_seconds = seconds;
    m_milliseconds = milliseconds;
}

int CLogRecord::GetFormatedMessage(std::string &out, bool detailed) const
{
    if (!detailed) {
        out += m_message;
        out += '\n';
        return 0;
    }
    // Without a local time the fields of a default CalendarTime are printed, and the record still
    // goes out.
    const CalendarTime local = LocalCalendarTime(m_seconds).value_or(CalendarTime{});
    char time[64];
    std::snprintf(time, sizeof(time), "%02d/%02d/%04d %02d:%02d:%02d.%u", local.day, local.month, local.year,
                  local.hour, local.minute, local.second, m_milliseconds);
    out += "Logger name: " + m_loggerName;
    out += "\nLevel: ";
    out += LevelName(m_level);
    out += "\nTime: ";
    out += time;
    out += "\nSequence: " + std::to_string(m_sequence);
    out += "\nSource file: " + m_sourceFile;
    out += "\nSource line: " + std::to_string(m_sourceLine);
    out += "\nMessage: " + m_message;
    out += "\n\n";
    return 0;
}

CLogger::CLogger(const char *name) : m_name(name ? name : "") { }

int CLogger::AddHandler(CLogHandler *handler)
{
    if (!handler)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // All slots are searched before one is filled, because RemoveHandlerAt leaves gaps: a handler
    // in slot 3 must be found even when slot 1 is free.
    for (CLogHandler *slot : m_handlers)
        if (slot == handler)
            return 1;
    for (CLogHandler *&slot : m_handlers) {
        if (!slot) {
            slot = handler;
            return 1;
        }
    }
    return -1;
}

CLogHandler *CLogger::GetHandlerAt(int index)
{
    if (index < 0 || index >= kHandlerSlots)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handlers[static_cast<size_t>(index)];
}

CLogHandler *CLogger::RemoveHandlerAt(int index)
{
    if (index < 0 || index >= kHandlerSlots)
        return nullptr;
    // PublishAll holds this mutex for its whole round, so once this returns the logger is no
    // longer calling the removed handler.
    std::lock_guard<std::mutex> lock(m_mutex);
    CLogHandler *handler = m_handlers[static_cast<size_t>(index)];
    m_handlers[static_cast<size_t>(index)] = nullptr;
    return handler;
}

int CLogger::log(_level_ level, const char *sourceFile, uint32_t sourceLine, const char *message)
{
    CLogRecord record(level, m_name.c_str(), message, sourceFile, sourceLine);
    PublishAll(record);
    return 1;
}

int CLogger::logf(_level_ level, const char *sourceFile, uint32_t sourceLine, const char *format, ...)
{
    // Zeroed so that a null format logs an empty message.
    char message[kFormatBuffer] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
    }
    return log(level, sourceFile, sourceLine, message);
}

void CLogger::PublishAll(CLogRecord &record)
{
    // The mutex is not recursive: a handler must not log to this same logger, or change its slots,
    // from Publish.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CLogHandler *handler : m_handlers)
        if (handler)
            handler->Publish(record);
}
