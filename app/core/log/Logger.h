#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

// A small diagnostics logger: a named CLogger hands each record to up to 128
// handlers. It is separate from the operator-visible alarm and operation log.

// Record levels in ascending importance; a handler at level n publishes
// records of level n and above, one at LOG_OFF nothing.
enum _level_ : int {
    LOG_ALL = 0,
    LOG_FINEST = 1,
    LOG_FINER = 2,
    LOG_FINE = 3,
    LOG_CONFIG = 4,
    LOG_INFO = 5,
    LOG_WARNING = 6,
    LOG_SEVERE = 7,
    LOG_OFF = 8,
};

// Name of a level in the detailed format ("ALL" ... "OFF").
const char *LevelName(_level_ level);

// One log record, stamped with the time it is made.
class CLogRecord {
public:
    CLogRecord(_level_ level, const char *loggerName, const char *message, const char *sourceFile,
               uint32_t sourceLine);

    // Appends the record to out: in the detailed format (logger name, level,
    // local time "dd/mm/yyyy hh:mm:ss.<ms>", sequence, source file and line,
    // message, each on a line of its own, then an empty line), or the message
    // and a line feed. 0.
    int GetFormatedMessage(std::string &out, bool detailed) const;

    _level_ Level() const { return m_level; }
    uint32_t Sequence() const { return m_sequence; }
    void SetSequence(uint32_t sequence) { m_sequence = sequence; }
    // The record's time: seconds since 1970 and milliseconds.
    void SetTime(std::time_t seconds, uint32_t milliseconds);

private:
    _level_ m_level;
    std::string m_loggerName;
    std::string m_message;
    std::string m_sourceFile;
    std::time_t m_seconds = 0;
    uint32_t m_milliseconds = 0;
    uint32_t m_sequence = 0;
    uint32_t m_sourceLine;
};

// Where records go.
class CLogHandler {
public:
    // Publishes one record; false when it could not be written.
    virtual bool Publish(CLogRecord &record) = 0;
    virtual ~CLogHandler() = default;
};

// A named logger. Any thread may log; the handlers of one logger see one
// record at a time. Handlers are not owned and must outlive their slot.
class CLogger {
public:
    static constexpr int kHandlerSlots = 128;

    explicit CLogger(const char *name);
    virtual ~CLogger() = default;
    CLogger(const CLogger &) = delete;
    CLogger &operator=(const CLogger &) = delete;

    // Puts the handler into the lowest free slot (nothing when it is already
    // in one): 1; -1 when every slot is taken or handler is null.
    int AddHandler(CLogHandler *handler);
    // The handler of a slot, or null (also for an index outside 0-127).
    CLogHandler *GetHandlerAt(int index);
    // Empties a slot and returns what was in it, or null.
    CLogHandler *RemoveHandlerAt(int index);

    // Hands a record to every handler in slot order. 1.
    int log(_level_ level, const char *sourceFile, uint32_t sourceLine, const char *message);
    // The same with a printf-style message, cut to 1,023 bytes. 1.
    int logf(_level_ level, const char *sourceFile, uint32_t sourceLine, const char *format, ...)
        __attribute__((format(printf, 5, 6)));

private:
    void PublishAll(CLogRecord &record);

    std::string m_name;
    std::array<CLogHandler *, kHandlerSlots> m_handlers{};
    std::mutex m_mutex;
};
