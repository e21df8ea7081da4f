#pragma once
// Writes a download's bytes to a local file as they come.

#include <cstdint>
#include <cstdio>

class CFileNoConvert {
public:
    CFileNoConvert() = default;
    ~CFileNoConvert();
    CFileNoConvert(const CFileNoConvert &) = delete;
    CFileNoConvert &operator=(const CFileNoConvert &) = delete;

    // Creates or truncates the file: 0, or -1 when it cannot be opened.
    int start(const char *path);
    int stop();
    // 0 written, -1 no file open, -2 the write failed.
    int proc(const uint8_t *data, int length);

private:
    FILE *m_file = nullptr;
    unsigned m_writes = 0;
};

// Creates the folder and every missing parent (mode 0755); true when it
// exists afterwards.
bool MakeSureDirectoryPath(const char *path);
