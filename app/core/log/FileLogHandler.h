#pragma once

#include "Logger.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Writes records to files "<base name>_YYYY_MM_DD_hh_mm_ss.log" (local time
// of opening, mode 0600; "…_ss_1.log", "…_ss_2.log" … when that name is
// taken, so that a file never takes the name of one that exists) or to the
// standard error stream. Each record is written at once. No file grows past
// the size limit: a record that would take it past starts a new file, and
// one longer than the limit is written in pieces that fill files whole.
// Used by one logger, which serialises the calls.
class CFileLogHandler : public CLogHandler {
public:
    static constexpr int kBufferSize = 102400;
    static constexpr int kLeastBufferSize = 3072;

    // level: least level published. Unless toStdErr or level is LOG_OFF, the
    // folders of baseName are created and the first file is opened; when
    // that fails, records are dropped.
    CFileLogHandler(_level_ level, const char *baseName, uint32_t sizeLimit, bool toStdErr, bool detailed);
    ~CFileLogHandler() override;
    CFileLogHandler(const CFileLogHandler &) = delete;
    CFileLogHandler &operator=(const CFileLogHandler &) = delete;

    // Numbers and writes the record when its level is published. True also
    // when nothing is open to write to; false when writing failed (a full
    // disk: later records are dropped).
    bool Publish(CLogRecord &record) override;

    // Writes the pending bytes: 0; -2 the disk is full (the file is closed);
    // -1 nothing open to write to. Another write error closes the file and
    // tries once more in a new one.
    int FlushRecords();
    // Opens a new file named with the local time now, under a name no file
    // has; true when open.
    bool OpenLogFile();
    // Creates every missing folder of path up to its last '/' (or '\');
    // true when all exist.
    static bool MakeSureDirectoryExist(const char *path);
    // A buffer of size bytes (at least kLeastBufferSize) when the size
    // changes; pending bytes are dropped.
    void SetBuffer(int size);
    static void ForceFlush();

    // The file open now (empty before the first).
    const std::string &CurrentFile() const { return m_currentFile; }

private:
    void CloseFile();
    // Bytes the open file may still take, pending ones counted.
    uint64_t RoomInFile() const;
    // Writes what is pending and opens the next file: 0; 1 when none could
    // be opened (records are dropped from then on); FlushRecords' result
    // when the pending bytes could not be written.
    int StartNextFile();

    bool m_detailed;
    int32_t m_sequence = 0;
    _level_ m_level;
    std::vector<char> m_buffer;
    int32_t m_length = 0;
    std::string m_baseName;
    std::string m_currentFile;
    int m_fd = -1;
    uint32_t m_sizeLimit;
    // Bytes in the open file; the stamp of its name and the sequence number
    // added to it, where the search for a free name of that stamp goes on.
    uint64_t m_fileSize = 0;
    std::string m_lastStamp;
    int m_lastSequence = 0;

    static std::atomic<bool> s_forceFlush;
};
