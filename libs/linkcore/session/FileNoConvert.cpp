/*
 * Stores bytes unchanged in a local file, and creates folder paths. A single stdio handle lives
 * from start to stop; proc appends to it, and the destructor closes it.
 */
#include "session/FileNoConvert.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {

bool IsDirectory(const std::string &path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CFileNoConvert::~CFileNoConvert()
{
    stop();
}

int CFileNoConvert::start(const char *path)
{
    // Runs before the path check, so even a failed start leaves the earlier file closed.
    stop();
    if (!path)
        return -1;
    m_file = std::fopen(path, "wb+");
    m_writes = 0;
    return m_file ? 0 : -1;
}

int CFileNoConvert::stop()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

int CFileNoConvert::proc(const uint8_t *data, int length)
{
    if (!m_file)
        return -1;
    if (!data || length <= 0)
        return 0;
    // Written as one item, so a partial write also counts as failed.
    if (std::fwrite(data, static_cast<size_t>(length), 1, m_file) != 1)
        return -2;
    // Every 40th write goes to the disk at once.
    if (++m_writes % 40 == 0)
        std::fflush(m_file);
    return 0;
}

bool MakeSureDirectoryPath(const char *path)
{
    if (!path || !*path)
        return false;
    std::string folder = path;
    if (IsDirectory(folder))
        return true;
    if (folder.back() != '/')
        folder += '/';
    // "/a/b" becomes "/a/b/" and yields "/a", then "/a/b"; searching from 1 skips the leading
    // slash.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (IsDirectory(part))
            continue;
        // Another thread or process may create the folder after the check above.
        if (::mkdir(part.c_str(), 0755) != 0 && !(errno == EEXIST && IsDirectory(part)))
            return false;
    }
    return true;
}
