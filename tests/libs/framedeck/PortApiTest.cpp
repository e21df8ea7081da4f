// The port API's edges as one table: each row is a call made in order on a
// fresh library (every test runs in a process of its own) with the result and,
// where it matters, the port's last error afterwards.
#include "PortTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace fdport;

namespace {

// A row names a call, its expected result and, if wanted, a port whose last error is compared too.
// Most rows stop after the expected value and take the defaults for the rest.
struct Row
{
    const char *what;
    // Returns 64 bits so that several results can be packed into one number by decimal places. A
    // needed length of 24 and a first byte of 0x7E, for example, become 24 * 1000 + 126 = 24126.
    std::function<int64_t()> call;
    int64_t expected;
    // A negative port means the error is not checked. An expected error of 0 is still a real check
    // when a port is given, as in the row for port 100.
    long errorPort = -1;  // port whose last error is checked afterwards
    int error = 0;
};

// Runs the rows strictly in order, because they share the library's state and the variables their
// lambdas capture. Reordering or removing a row can change what later ones see.
void RunRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Not fatal, so the remaining rows still run after a failure; look at the first failing
        // row, since later ones may fail as a consequence.
        EXPECT_EQ(row.call(), row.expected);
        if (row.errorPort >= 0) {
            EXPECT_EQ(PLAY_SDK_GetLastError(static_cast<unsigned long>(row.errorPort)), row.error);
        }
    }
}

} // namespace

// Groups use separate ports, but rows inside a group build on each other. Port 40 keeps its
// display buffer count, display type and colours from row to row. Port 42 can own the sound only
// after port 41 has stopped sharing it, and port 41 is then refused until the sound is stopped.
TEST(PortApi, EdgesOfEveryCallFamily)
{
    fdtest::TempDir dir;
    // The seek rows fix this recording at 250 frames in 10000 ms, 40 ms a frame. Frame 249 and
    // time 10000 are the last accepted values; frame 250 and time 10001 are refused.
    const std::string file = wdtest::FixturePath("v704_10s_alaw_B.frm");
    // The row that uses this path adds 10 if the file exists, so a result of 1 means success with
    // nothing written, while 11 would mean that a file appeared.
    const std::string record = dir.file("record.frm");
    // Declared before the guards and so destroyed after them; port 44's index callback is handed
    // this object.
    PortLog log;
    // No row closes the files opened on these two ports, and both are still playing when the table
    // ends.
    PortGuard g44(44), g45(45);
    unsigned long got = 0;
    // Exactly the 24 bytes that query kind 1 asks for.
    char query[24];
    // Carries the reported length from a query row to the row after it, which checks it.
    int needed = 0;
    // Filled by a call that returns 0 for want of a buffer: 40 bytes plus 40 for each of 6
    // entries, 280 in all.
    unsigned long length = 0;
    // Starts at zero so that the initial 64s must come from the library: 10000 for success plus 4
    // * 64 makes 10256.
    int c[4] = {0, 0, 0, 0};

    // The timer rows are a running count against a limit of 16, full from the start. Port 20 is
    // refused, port 3 leaves (15), and port 20 enters (16). Port 4 leaves (15), port 20 asks again
    // without being counted twice (still 15), port 21 enters (16) and port 22 is refused.
    RunRows({
        {"version", [] { return PLAY_SDK_GetSdkVersion(); }, 202753},
        {"file head length", [] { return PLAY_SDK_GetFileHeadLength(); }, 128},

        // Port allocation.
        {"the first port handed out is 1", [&] { return PLAY_SDK_GetPort(&got) ? int64_t(got) : -1; }, 1},
        {"98 more, then none",
         [&] {
             // Takes ports until the library refuses, 99 in all with the first. That exhaustion
             // matters to the next row: once port 1 is freed it is the one port left to hand out.
             int n = 0;
             while (PLAY_SDK_GetPort(&got))
                 ++n;
             return int64_t(n);
         }, 98},
        {"port 1 freed is handed out next",
         [&] { return PLAY_SDK_FreePort(1) && PLAY_SDK_GetPort(&got) ? int64_t(got) : -1; }, 1},
        {"no port 100 to free", [] { return PLAY_SDK_FreePort(100); }, 0},
        {"null out", [] { return PLAY_SDK_GetPort(nullptr); }, 0},

        // Calls that need an object the port does not have.
        {"pause a port never opened", [] { return PLAY_SDK_Pause(30, 1); }, 0, 30, PLAY_SDK_ERR_NOT_READY},
        {"the error stays after a success", [] { return PLAY_SDK_SetPicQuality(30, 1); }, 1, 30, PLAY_SDK_ERR_NOT_READY},
        {"stop a port that does not play", [] { return PLAY_SDK_Stop(31); }, 0, 31, PLAY_SDK_ERR_NOT_READY},
        {"close a port without a file", [] { return PLAY_SDK_CloseFile(32); }, 0, 32, PLAY_SDK_ERR_NOT_READY},
        {"input to a port without a player", [] { return PLAY_SDK_InputData(33, nullptr, 0); }, 0, 33, PLAY_SDK_ERR_NOT_READY},
        {"position of a port without a player", [] { return int64_t(PLAY_SDK_GetPlayPos(34) * 1000); }, 0, 34, PLAY_SDK_ERR_NOT_READY},
        {"port 100 records nothing", [] { return PLAY_SDK_Pause(100, 1); }, 0, 100, 0},

        // Settings; the first of them creates port 40's objects.
        {"5 display buffers", [] { return PLAY_SDK_SetDisplayBuf(40, 5); }, 0},
        {"51 display buffers", [] { return PLAY_SDK_SetDisplayBuf(40, 51); }, 0},
        {"6 display buffers", [] { return PLAY_SDK_SetDisplayBuf(40, 6); }, 1},
        {"50 display buffers", [] { return PLAY_SDK_SetDisplayBuf(40, 50); }, 1},
        {"the count read back", [] { return PLAY_SDK_GetDisplayBuf(40); }, 50},
        {"fluency level 0", [] { return PLAY_SDK_AdjustFluency(40, 0); }, 0},
        {"fluency level 8", [] { return PLAY_SDK_AdjustFluency(40, 8); }, 0},
        {"fluency level 7", [] { return PLAY_SDK_AdjustFluency(40, 7); }, 1},
        {"pause with 2", [] { return PLAY_SDK_Pause(40, 2); }, 0},
        {"gain -101 %", [] { return PLAY_SDK_AdjustWaveAudio(40, -101); }, 0},
        {"gain -100 %", [] { return PLAY_SDK_AdjustWaveAudio(40, -100); }, 1},
        {"gain 100 %", [] { return PLAY_SDK_AdjustWaveAudio(40, 100); }, 1},
        {"display type 3", [] { return PLAY_SDK_SetDisplayType(40, 3); }, 0},
        {"display type 2", [] { return PLAY_SDK_SetDisplayType(40, 2); }, 1},
        {"display type read back", [] { return PLAY_SDK_GetDisplayType(40); }, 2},
        {"decode callback stream type 4", [] { return PLAY_SDK_SetDecCBStream(40, 4); }, 0},
        {"record type 5", [&] { return PLAY_SDK_StartDataRecord(40, record.c_str(), 5); }, 0},
        {"record type 2 writes no file",
         [&] { return PLAY_SDK_StartDataRecord(40, record.c_str(), 2) + 10 * fdtest::Exists(record); }, 1},
        {"query kind 1 into 10 bytes",
         [&] {
             // The fill pattern makes an untouched buffer recognisable. The query succeeds
             // although 10 bytes are too few; it reports the 24 it needs, and the next row finds
             // the pattern still in place.
             std::memset(query, 0x7E, sizeof query);
             return PLAY_SDK_QueryInfo(40, 1, query, 10, &needed);
         }, 1},
        {"... needs 24 bytes and writes none", [&] { return needed * 1000 + query[0]; }, 24 * 1000 + 0x7E},
        {"query kind 2", [&] { return PLAY_SDK_QueryInfo(40, 2, query, 4, &needed); }, 1},
        {"... the stream's rate in one byte", [&] { return needed * 1000 + query[0] + query[1]; }, 4 * 1000 + 25},
        {"query without the needed length", [&] { return PLAY_SDK_QueryInfo(40, 1, query, 24, nullptr); }, 0},
        {"colours read 64 to begin with",
         [&] { return PLAY_SDK_GetColor(40, 0, &c[0], &c[1], &c[2], &c[3]) * 10000 + c[0] + c[1] + c[2] + c[3]; },
         10000 + 4 * 64},
        {"colours stored and read back",
         [&] {
             // The four values are packed two digits apart: 10 * 1000000 + 20 * 10000 + 30 * 100 +
             // 16 = 10203016. A swapped or lost component therefore changes the sum.
             PLAY_SDK_SetColor(40, 0, 10, 20, 30, 16);
             PLAY_SDK_GetColor(40, 0, &c[0], &c[1], &c[2], &c[3]);
             return int64_t(c[0]) * 1000000 + c[1] * 10000 + c[2] * 100 + c[3];
         }, 10203016},
        {"volume stored", [] { return PLAY_SDK_SetVolume(40, 1234) * 100000 + PLAY_SDK_GetVolume(40); }, 101234},

        // Sound: one owner or a share list, never both.
        {"port 41 shares the sound", [] { return PLAY_SDK_SetDisplayBuf(41, 6) + PLAY_SDK_PlaySoundShare(41); }, 2},
        {"port 42 cannot own it meanwhile", [] { return PLAY_SDK_PlaySound(42); }, 0},
        {"nor can it be stopped as a whole", [] { return PLAY_SDK_StopSound(); }, 0},
        {"port 41 stops sharing", [] { return PLAY_SDK_StopSoundShare(41); }, 1},
        {"port 42 owns it now", [] { return PLAY_SDK_PlaySound(42); }, 1},
        {"so port 41 cannot share it", [] { return PLAY_SDK_PlaySoundShare(41); }, 0},
        {"stopped", [] { return PLAY_SDK_StopSound(); }, 1},

        // Timer type 1 for 16 ports at most; 16 count from the start.
        {"type 1 on port 20", [] { return PLAY_SDK_SetTimerType(20, 1); }, 0},
        {"port 3 leaves type 1", [] { return PLAY_SDK_SetTimerType(3, 2); }, 1},
        {"now port 20 takes it", [] { return PLAY_SDK_SetTimerType(20, 1); }, 1},
        {"and keeps it", [&] { return PLAY_SDK_GetTimerType(20, &got) ? int64_t(got) : -1; }, 1},
        {"port 4 leaves type 1", [] { return PLAY_SDK_SetTimerType(4, 2); }, 1},
        {"port 20 again counts once", [] { return PLAY_SDK_SetTimerType(20, 1); }, 1},
        {"so port 21 takes the last place", [] { return PLAY_SDK_SetTimerType(21, 1); }, 1},
        {"and port 22 finds none", [] { return PLAY_SDK_SetTimerType(22, 1); }, 0},

        // Streams.
        {"a stream buffer of 51,199 bytes", [] { return PLAY_SDK_OpenStream(43, nullptr, 0, 51199); }, 0},
        {"of 51,200 bytes", [] { return PLAY_SDK_OpenStream(43, nullptr, 0, 51200); }, 1},
        {"closed", [] { return PLAY_SDK_CloseStream(43); }, 1},

        // A file with its index (port 44) and one without (port 45).
        {"open with an index callback",
         [&] {
             // Set before the file is opened. Port 45 later opens the same file without this
             // callback, gets no index, and so fails to step one frame back or seek by frame
             // number.
             PLAY_SDK_SetFileRefCallBack(44, OnFileRef, log.user());
             return PLAY_SDK_OpenFile(44, file.c_str());
         }, 1},
        {"an index blob's length without a buffer", [&] { return PLAY_SDK_GetRefValue(44, nullptr, &length); }, 0},
        {"... is 40 + 40 x 6", [&] { return int64_t(length); }, 280},
        {"motion threshold 256", [] { return PLAY_SDK_SetMDThreShold(44, 256); }, 0},
        {"motion threshold 255", [] { return PLAY_SDK_SetMDThreShold(44, 255); }, 1},
        {"a frame seek before playing", [] { return PLAY_SDK_SetCurrentFrameNum(44, 10); }, 0},
        {"a time seek before playing", [] { return PLAY_SDK_SetPlayedTimeEx(44, 10); }, 0},
        {"picture size needs both outputs", [] { long h = 0; return PLAY_SDK_GetPictureSize(44, nullptr, &h); }, 0},
        {"refresh while not playing", [] { return PLAY_SDK_RefreshPlay(44); }, 0},
        {"buffer reset kind 2", [] { return PLAY_SDK_ResetBuffer(44, 2); }, 0},
        {"buffer reset kind 7", [] { return PLAY_SDK_ResetBuffer(44, 7); }, 1},
        {"buffer value kind 9", [] { return int64_t(PLAY_SDK_GetBufferValue(44, 9)); }, 0},
        {"back", [] { return PLAY_SDK_Back(44); }, 1},
        {"a fixed rate above 250", [] { return PLAY_SDK_SetPlayFPS(44, 251); }, 0},
        {"the source is not a stream", [] { return PLAY_SDK_CloseStream(44); }, 0},
        {"play", [] { return PLAY_SDK_Play(44, nullptr); }, 1},
        {"frame 250 of 250", [] { return PLAY_SDK_SetCurrentFrameNum(44, 250); }, 0},
        {"frame 249 of 250", [] { return PLAY_SDK_SetCurrentFrameNum(44, 249); }, 1},
        {"one millisecond past the end", [] { return PLAY_SDK_SetPlayedTimeEx(44, 10001); }, 0},
        {"the whole length", [] { return PLAY_SDK_SetPlayedTimeEx(44, 10000); }, 1},
        {"no index without the callback", [&] { return PLAY_SDK_OpenFile(45, file.c_str()); }, 1},
        {"so one frame back fails", [] { return PLAY_SDK_Play(45, nullptr) * 10 + PLAY_SDK_PrevFrame(45); }, 10},
        {"and a frame seek", [] { return PLAY_SDK_SetCurrentFrameNum(45, 10); }, 0},
        {"but a position seek goes by bytes", [] { return PLAY_SDK_SetPlayPos(45, 0.5f); }, 1},

        // Kept for the host's code.
        {"overlay mode set", [] { return PLAY_SDK_SetOverlayMode(44, 1, 0); }, 1},
        {"overlay mode read", [] { return PLAY_SDK_GetOverlayMode(44); }, 0},
        {"colour key", [] { return int64_t(PLAY_SDK_GetColorKey(44)); }, 0},
        {"display devices", [] { return PLAY_SDK_InitDDrawDevice() + PLAY_SDK_ReleaseDDrawDevice() + PLAY_SDK_GetDDrawDeviceTotalNums(); }, 2},
        {"display region", [] { return PLAY_SDK_SetDisplayRegion(44, 0, nullptr, nullptr, 1); }, 0},
        {"audio capture", [] { return PLAY_SDK_StartAudioCapture() + PLAY_SDK_StopAudioCapture(); }, 2},
        {"window messages", [] { return PLAY_SDK_SetFileEndMsg(44, nullptr, 5) + PLAY_SDK_SetImageSizeChangeMsg(44, nullptr, 6); }, 2},
    });
}
