#pragma once

#include "FileLogHandler.h"
#include "Logger.h"

#include <cstdint>

// The process-wide logger "MulitCLog": detailed records of every level to
// files "log/ClienetLog_<date and time>.log" of the run-time tree (beside
// User/, whatever the current directory), a new file from 1 MiB on. The
// folder and the first file are made when the logger is.
class CLoggerSingleton : public CLogger {
public:
    static constexpr uint32_t kFileSizeLimit = 1048576;

    // Created on the first call from whichever thread comes first.
    static CLoggerSingleton *Instance();
    // Flushes and closes its file and destroys it; a later Instance() makes a
    // fresh one. No other thread may still log to it.
    static void UnInstance();

    CFileLogHandler &FileHandler() { return *m_handler; }

private:
    CLoggerSingleton();
    ~CLoggerSingleton() override;

    CFileLogHandler *m_handler;
};
