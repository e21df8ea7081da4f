// Recorded files as a port opens them: the type check, the key-frame index of
// both framings, and everything that reads the file through the index (frame
// ends, key-frame and time searches, motion search, the index blob given back
// to another source). The first byte chooses whether the host asked for the
// index; the rest is the file.
#include "DataManager.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using framedeck::CDataManager;

namespace {

// One in-memory file for every input, reached by path as a port reaches it.
const std::string &FilePath(int &fd)
{
    static int memfd = memfd_create("framedeck-index-fuzz", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(memfd);
    fd = memfd;
    return path;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    int fd = -1;
    const std::string &path = FilePath(fd);
    if (fd < 0)
        return 0;
    // Files below 1,025 bytes are refused at once: pad short inputs so every
    // one reaches the scans.
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (file.size() < 1025)
        file.resize(1025, 0);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size()))
        return 0;

    const bool indexAsked = data[0] & 1;
    CDataManager dm(1);
    dm.SetIndexReadyHook({[indexAsked] { return indexAsked; }, [] {}});
    if (dm.Open(path.c_str()) != CDataManager::kFileOpened)
        return 0;
    const std::int64_t total = dm.GetTotalFrames();
    const std::int64_t dataEnd = dm.DataEnd();
    Check(dataEnd >= 0 && dataEnd <= std::int64_t(file.size()));
    for (const framedeck::IndexEntry &e : dm.Entries())
        Check(e.offset >= 0 && e.offset <= dataEnd);

    for (std::int64_t n : {std::int64_t(0), total / 2, total - 1, total}) {
        const std::int64_t end = dm.GetFrameEndPos(n);
        Check(end <= dataEnd);
        if (dm.SetCurrentFrameNum(n) >= 0) {
            dm.SetEndPos(end);
            std::vector<unsigned char> block(65536);
            while (dm.ReadOneFrame(block.data(), int(block.size())) > 0) {
            }
        }
        PLAY_SDK_FRAME_POS pos;
        int rate = 0;
        dm.GetKeyFramePos(n, 1, &pos, &rate);
        dm.GetNextKeyFramePos(n, 1, &pos);
        dm.GetKeyFramePos(n * 40, 2, &pos, &rate);
        dm.GetPlayedTime(n, true);
    }
    dm.ReOpen();
    std::vector<unsigned char> block(65536);
    for (int i = 0; i < 4 && dm.Read(block.data(), int(block.size())) > 0; ++i)
        dm.GetPlayedTime(0, false);
    dm.SetPos(0.5f);
    dm.GetPos();

    const PLAY_SDK_RECT everywhere{-16, -16, 1 << 20, 1 << 20};
    dm.SetMDThreShold(1);
    if (dm.SetMDRange(0, total, 1, everywhere)) {
        unsigned long value = 0;
        dm.GetMDPosition(1, 0, &value);
        dm.GetMDPosition(0, total, &value);
    }

    // The index as a blob, given to another source of the same file.
    unsigned long length = 0;
    dm.GetIndexInfo(nullptr, &length);
    std::vector<unsigned char> blob(length);
    if (length && dm.GetIndexInfo(blob.data(), &length)) {
        CDataManager given(2);
        if (given.SetIndexInfo(blob.data(), length)) {
            Check(given.Open(path.c_str()) == CDataManager::kFileOpened);
            given.GetFrameEndPos(total / 2);
        }
    }
    return 0;
}
