// Request frames byte for byte. The expected side is written out field by
// field from the protocol's layout, not computed by the builders' helpers.

#include "protocol/ConfigRecords.h"
#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds an expected frame by chaining. Each setter returns the object, and the closing Bytes()
// without arguments turns it into a frame. Header setters may come in whatever order, but payload
// calls append, so their order is the order on the wire.
struct Expect {
    explicit Expect(uint16_t c) : command(c) {}
    uint16_t command;
    uint32_t session = 0;
    // A field that a case leaves unset is still checked, as zero. Live stop passes request ID 17
    // to its builder and expects 0 here. The download sub-connection claim likewise expects
    // channel 0, although its file has channel 0x105.
    uint32_t requestId = 0;
    uint8_t channel = 0;
    uint8_t subType = 0;
    uint8_t flag2 = 0;
    std::vector<uint8_t> payload;

    Expect &Session(uint32_t v) { return session = v, *this; }
    Expect &Request(uint32_t v) { return requestId = v, *this; }
    Expect &Channel(uint8_t v) { return channel = v, *this; }
    Expect &SubType(uint8_t v) { return subType = v, *this; }
    Expect &Flag2(uint8_t v) { return flag2 = v, *this; }
    // Low byte first: 1042 is 0x412 and becomes 12 04 00 00. A channel of -1 is written in the
    // cases as 0xFFFFFFFF, four FF bytes.
    Expect &U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Expect &Words(std::initializer_list<uint32_t> words)
    {
        for (uint32_t w : words)
            U32(w);
        return *this;
    }
    // Takes up exactly width bytes, whatever the length of the text. "admin" in 32 bytes is 5
    // letters and 27 zeros, while a text of 32 or more letters is cut to 32 and leaves no room for
    // a terminating zero.
    Expect &Text(const std::string &text, size_t width)
    {
        std::string field = text.substr(0, width);
        field.resize(width, '\0');
        payload.insert(payload.end(), field.begin(), field.end());
        return *this;
    }
    // Appends raw payload, unlike the overload without arguments, which ends the chain. That is
    // why some cases read Bytes({0xAA}).Bytes().
    Expect &Bytes(const std::vector<uint8_t> &bytes)
    {
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A wire time point: {year, month, day, 0}, {hour, minute, second, 0}.
    Expect &Time(const QueryTime &t) { return Words({t.year, t.month, t.day, 0, t.hour, t.minute, t.second, 0}); }

    // The header is 20 bytes: four lead bytes with flag2 as the third, session at offset 4,
    // request ID at 8, channel at 12, subType at 13, command at 14 and payload length at 16. The
    // length counts the payload alone, so a frame without payload is 20 bytes long and carries 0
    // there.
    Frame Bytes() const
    {
        Frame f = {0xFF, 0, flag2, 0};
        auto put32 = [&f](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                f.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put32(session);
        put32(requestId);
        f.push_back(channel);
        f.push_back(subType);
        // The command has 16 bits, low byte first: 1000 is 0x3E8 and goes out as E8 03.
        f.push_back(static_cast<uint8_t>(command));
        f.push_back(static_cast<uint8_t>(command >> 8));
        put32(static_cast<uint32_t>(payload.size()));
        f.insert(f.end(), payload.begin(), payload.end());
        return f;
    }
};

struct Case {
    const char *name;
    Frame actual;
    Frame expected;
};

// Unlike the times in File(), these have no fourth or eighth value, and Time() writes zeros there.
// The end has minute 30 and second 59, so swapping the two fields, or start and end, would show.
const QueryTime kStart{2014, 5, 1, 10, 0, 0};
const QueryTime kEnd{2014, 5, 1, 10, 30, 59};

NET_SDK_FILE_DATA File()
{
    NET_SDK_FILE_DATA file{};
    file.channel = 0x105; // the header takes the low byte
    // Appears nowhere in the expected payloads, as the size is not sent.
    file.size = 4096;
    std::strcpy(file.name, "/mnt/sd/2014-05-01/006/10.00.00-10.30.00[R][@1f][0].h264");
    // Eight words as they stand on the wire. The fourth and the last are not zero here, so a
    // builder that cleared them instead of passing them on would fail.
    const uint32_t start[8] = {2014, 5, 1, 9, 10, 0, 0, 7};
    const uint32_t end[8] = {2014, 5, 1, 9, 10, 30, 0, 7};
    // Fills the time as raw words without naming its fields, which relies on start and end each
    // holding at least these 32 bytes.
    std::memcpy(&file.start, start, sizeof start);
    std::memcpy(&file.end, end, sizeof end);
    return file;
}

// The 200-byte file-control payload.
Expect FileControl(uint16_t command, uint32_t word2, uint32_t action, uint32_t x, uint32_t y)
{
    // 5 words, 108 bytes of name, two times of 32 bytes and 2 closing words: 20 + 108 + 64 + 8 =
    // 200. The session is written into the payload here, but the header is left to the caller, so
    // each case adds Session(77) again. Pause and resume put the whole channel 0x105 in word2 and
    // its low byte, 5, in the header; the other file cases have 0 in word2.
    Expect e{command};
    e.Words({77, 0, word2, action, 0}).Text(File().name, 108);
    e.Words({2014, 5, 1, 9, 10, 0, 0, 7}).Words({2014, 5, 1, 9, 10, 30, 0, 7}).Words({x, y});
    return e;
}

// Comparing text instead of vectors lets a failure print both frames in readable form. Bytes are
// grouped in fours to line up with the wire words, so the keep-alive case begins "ff000000
// d4c3b2a1".
std::string Hex(const Frame &f)
{
    std::string out;
    // Two digits and the terminating zero need three of these four bytes.
    char b[4];
    for (size_t i = 0; i < f.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", f[i]);
        out += b;
        out += (i % 4 == 3) ? " " : "";
    }
    return out;
}

} // namespace

TEST(PackSenddata, FramesMatchTheWireLayoutByteForByte)
{
    // Four different values, so that a changed order would show. Talk start sends them unchanged,
    // the sub-connection claim has 0 and 16 in place of 1 and 16000, and talk stop ignores them.
    AudioInFormatConfig format;
    format.value[0] = 1;
    format.value[1] = 16000;
    format.value[2] = 16;
    format.value[3] = 3;
    const uint8_t serial[] = {0xAA, 0xBB, 0xCC};
    // Eight characters without a terminating zero, so the builder must copy by count. In the login
    // payload they are padded to 32 bytes.
    const uint8_t digest[8] = {'L', 'k', 'M', '7', 's', '2', 'H', 't'};
    // Exactly fills the name field. The case adds "xyz" to it, and those three letters must be
    // dropped and not run into the next field.
    const std::string longUser(32, 'u');

    // Arguments are chosen so that a misplaced one shows. The serial read of 300 bytes expects 44
    // in flag2, the low byte of 300 (300 - 256). For PTZ the code decides which word carries the
    // argument 4: counted from 0, word 5 for code 5, word 6 for code 18, word 7 for codes 26 and
    // 29, word 9 for code 33, and none for code 15. With code 5, stopping changes word 6 from
    // 0xFFFF to 0xFFFFFFFF.
    const Case cases[] = {
        {"login", CPackSenddata::BuildLogin("admin", digest),
         Expect{1000}.Text("admin", 32).Text("LkM7s2Ht", 32).Words({1, 2}).Bytes()},
        {"login name filling its field is not terminated",
         CPackSenddata::BuildLogin((longUser + "xyz").c_str(), digest),
         Expect{1000}.Text(longUser, 32).Text("LkM7s2Ht", 32).Words({1, 2}).Bytes()},
        {"keep-alive is a header alone", CPackSenddata::BuildKeepAlive(0xA1B2C3D4),
         Expect{1006}.Session(0xA1B2C3D4).Bytes()},
        {"user list read is a header alone", CPackSenddata::BuildQueryConfig(77, 5, 1472, 9, 3),
         Expect{1472}.Session(77).Request(5).Bytes()},
        {"device information, all channels", CPackSenddata::BuildQueryConfig(77, 6, 1020, 0, -1),
         Expect{1020}.Session(77).Request(6).Words({77, 0, 0xFFFFFFFF}).Bytes()},
        {"configuration read of channel 3", CPackSenddata::BuildQueryConfig(77, 6, 1042, 0, 3),
         Expect{1042}.Session(77).Request(6).Words({77, 0, 3}).Bytes()},
        {"key frame", CPackSenddata::BuildMakeIFrame(77, 8, 2, 1),
         Expect{1562}.Session(77).Request(8).Channel(2).SubType(1).Words({77, 0, 0}).Bytes()},
        {"serial read, port 1, 300-byte buffer", CPackSenddata::BuildSerialRead(77, 9, 6, 300),
         Expect{1574}.Session(77).Request(9).Flag2(44).Words({77, 0, 0}).Bytes()},
        {"serial read, other port", CPackSenddata::BuildSerialRead(77, 9, 8, 16),
         Expect{1570}.Session(77).Request(9).Flag2(16).Words({77, 0, 0}).Bytes()},
        {"serial write, port 1", CPackSenddata::BuildSerialWrite(77, 10, 7, serial, 3),
         Expect{1576}.Session(77).Request(10).Words({77, 0, 0}).Bytes({0xAA, 0xBB, 0xCC}).Bytes()},
        {"serial write, other port", CPackSenddata::BuildSerialWrite(77, 10, 9, serial, 1),
         Expect{1572}.Session(77).Request(10).Words({77, 0, 0}).Bytes({0xAA}).Bytes()},
        {"alarm subscribe", CPackSenddata::BuildGuard(77, true),
         Expect{1500}.Session(77).Words({77, 1500, 0}).Bytes()},
        {"alarm unsubscribe", CPackSenddata::BuildGuard(77, false),
         Expect{1502}.Session(77).Words({77, 1502, 0}).Bytes()},
        {"talk audio", CPackSenddata::BuildTalkData(77, 3, serial, 3),
         Expect{1432}.Session(77).Channel(3).Bytes({0xAA, 0xBB, 0xCC}).Bytes()},
        {"upgrade piece", CPackSenddata::BuildUpgradeData(77, 4, serial, 2),
         Expect{1522}.Session(77).Request(4).Bytes({0xAA, 0xBB}).Bytes()},
        {"upgrade end", CPackSenddata::BuildUpgradeData(77, 5, nullptr, -1),
         Expect{1522}.Session(77).Request(5).SubType(1).Bytes()},
        {"snapshot", CPackSenddata::BuildSnapRequest(77, 11, -1),
         Expect{1560}.Session(77).Request(11).Words({77, 0, 0, 0xFFFFFFFF}).Bytes()},
        {"talk start takes the session's format", CPackSenddata::BuildTalkRequest(77, 12, 1, true, format),
         Expect{1430}.Session(77).Request(12).Words({77, 0, 1, 0, 1, 16000, 16, 3}).Bytes()},
        {"talk stop sends the fixed format", CPackSenddata::BuildTalkRequest(77, 12, 1, false, format),
         Expect{1430}.Session(77).Words({77, 0, 1, 1, 128, 8000, 8, 11}).Bytes()},
        {"talk sub-connection", CPackSenddata::BuildSubTalkRequest(77, 1, format),
         Expect{1434}.Session(77).Words({77, 0, 1, 2, 0, 16, 16, 3}).Bytes()},
        {"PTZ code 5, moving", CPackSenddata::BuildPtz(77, 13, 5, 2, 4, 9, 9, false),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 5, 2, 4, 0xFFFF, 0, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 5, stop", CPackSenddata::BuildPtz(77, 13, 5, 2, 4, 9, 9, true),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 5, 2, 4, 0xFFFFFFFF, 0, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 15 names only code and channel", CPackSenddata::BuildPtz(77, 13, 15, 2, 4, 5, 6, true),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 15, 2, 0, 0, 0, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 18", CPackSenddata::BuildPtz(77, 13, 18, 2, 4, 5, 6, false),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 18, 2, 0, 4, 0, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 26", CPackSenddata::BuildPtz(77, 13, 26, 2, 4, 5, 6, false),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 26, 2, 6, 5, 4, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 29", CPackSenddata::BuildPtz(77, 13, 29, 2, 4, 5, 6, false),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 29, 2, 0, 0, 4, 0, 0, 0, 0}).Bytes()},
        {"PTZ code 33", CPackSenddata::BuildPtz(77, 13, 33, 2, 4, 5, 6, false),
         Expect{1400}.Session(77).Request(13).Words({77, 0, 2, 33, 2, 0, 0, 0, 0, 4, 0, 0}).Bytes()},
        {"upgrade start", CPackSenddata::BuildUpgrade(77, 14, 3, true),
         Expect{1520}.Session(77).Request(14).Words({77, 0, 0, 0, 3}).Bytes()},
        {"remote device search", CPackSenddata::BuildSearchDevice(77, 15, 2),
         Expect{1700}.Session(77).Request(15).Words({77, 0, 0, 2}).Bytes()},
        {"device log", CPackSenddata::BuildQueryLog(77, 16, 3, 250, kStart, kEnd),
         Expect{1442}.Session(77).Request(16).Words({77, 0, 0, 3, 250}).Time(kStart).Time(kEnd).Bytes()},
        {"live start", CPackSenddata::BuildMonitor(77, 17, 4, 1, 9, 0),
         Expect{1410}.Session(77).Request(17).Words({77, 0, 4, 0, 4, 1, 0, 9}).Bytes()},
        {"live stop carries request id 0", CPackSenddata::BuildMonitor(77, 17, 4, 1, 9, 1),
         Expect{1410}.Session(77).Words({77, 0, 4, 1, 4, 1, 0, 9}).Bytes()},
        {"live sub-connection claim", CPackSenddata::BuildSubMonitor(77, 4, 1, 9),
         Expect{1413}.Session(77).Words({77, 0, 4, 2, 4, 1, 0, 9}).Bytes()},
        {"playback start", CPackSenddata::BuildDownload(77, 18, 0, 0, 5, 6, File()),
         FileControl(1420, 0, 0, 5, 6).Session(77).Request(18).Channel(5).Bytes()},
        {"download stop, mode 1", CPackSenddata::BuildDownload(77, 18, 1, 1, 5, 6, File()),
         FileControl(1420, 0, 9, 5, 6).Session(77).Request(18).Channel(5).Bytes()},
        {"playback action 2", CPackSenddata::BuildDownload(77, 18, 2, 1, 0, 0, File()),
         FileControl(1420, 0, 4, 0, 0).Session(77).Request(18).Channel(5).Bytes()},
        {"playback pause", CPackSenddata::BuildDownloadPause(77, File(), true, 3),
         FileControl(1420, 0x105, 2, 3, 0).Session(77).Channel(5).Bytes()},
        {"playback resume", CPackSenddata::BuildDownloadPause(77, File(), false, 3),
         FileControl(1420, 0x105, 3, 3, 0).Session(77).Channel(5).Bytes()},
        {"download sub-connection claim", CPackSenddata::BuildSubDownload(77, File(), true, 8),
         FileControl(1424, 0, 7, 1, 8).Session(77).Bytes()},
        {"search by time, pictures of kind 12", CPackSenddata::BuildFindRecordByTime(77, 19, 2, 12, kStart, kEnd, 6),
         Expect{1444}.Session(77).Request(19).Words({77, 0, 2, 0, 2}).Text("jpg", 24).Text("M", 32)
             .Time(kStart).Time(kEnd).U32(6).Bytes()},
        {"search by time, kind 7, all channels", CPackSenddata::BuildFindRecordByTime(77, 19, -1, 7, kStart, kEnd, 0),
         Expect{1444}.Session(77).Request(19).Words({77, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF})
             .Text("h264", 24).Text("", 32).Time(kStart).Time(kEnd).U32(0).Bytes()},
        {"search by name, type mask 0xFF0A", CPackSenddata::BuildFindRecordByName(77, 20, 1, 0xFF0A, kStart, kEnd),
         Expect{1440}.Session(77).Request(20).Words({77, 0, 1, 1}).Text("h264", 24).Text("RA", 32)
             .U32(0xFFFF).Time(kStart).Time(kEnd).Bytes()},
        {"search by name, all types", CPackSenddata::BuildFindRecordByName(77, 20, 255, 0, kStart, kEnd),
         Expect{1440}.Session(77).Request(20).Words({77, 0, 255, 255}).Text("h264", 24).Text("*", 32)
             .U32(0xFFFF).Time(kStart).Time(kEnd).Bytes()},
        {"configuration write", BuildSetupConfig(77, 21, 1040, 24, -1, serial, 3),
         Expect{1040}.Session(77).Request(21).Words({77, 24, 0xFFFFFFFF}).Bytes({0xAA, 0xBB, 0xCC}).Bytes()},
        {"write without data", BuildSetupConfig(77, 22, 1632, 0, 0, nullptr, 0),
         Expect{1632}.Session(77).Request(22).Words({77, 0, 0}).Bytes()},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists each frame that differs, by
    // name.
    for (const Case &c : cases)
        EXPECT_EQ(Hex(c.actual), Hex(c.expected)) << c.name;
    // 20 bytes of header and 3 words of payload, checked against a plain number so that this does
    // not rest on Expect's own arithmetic.
    EXPECT_EQ(BuildSetupConfig(77, 22, 1632, 0, 0, nullptr, 0).size(), 32u);
}

// An empty frame is how a builder says no. A null pointer alone is not the reason: the cases above
// pass null to BuildUpgradeData with length -1 for the end piece, and to BuildSetupConfig with
// length 0, and both give a frame.
TEST(PackSenddata, RefusesWhatCannotBeSent)
{
    // Null data with a length of 10, then real data with a length of 0: either one is enough to be
    // refused.
    EXPECT_TRUE(CPackSenddata::BuildTalkData(1, 0, nullptr, 10).empty());
    const uint8_t byte = 1;
    EXPECT_TRUE(CPackSenddata::BuildTalkData(1, 0, &byte, 0).empty());
    EXPECT_TRUE(CPackSenddata::BuildSerialWrite(1, 0, 7, nullptr, 4).empty());
    // The third argument selects the action. 0, 1 and 2 give frames in the table above, 5 does
    // not.
    EXPECT_TRUE(CPackSenddata::BuildDownload(1, 0, 5, 0, 0, 0, NET_SDK_FILE_DATA{}).empty());
    // The frame itself is a good one, so the failure comes from the null first argument. SendFrame
    // is held to the same rule.
    EXPECT_FALSE(CPackSenddata::Send(nullptr, CPackSenddata::BuildKeepAlive(1)));
    EXPECT_FALSE(CDvrDevice::SendFrame(nullptr, CPackSenddata::BuildKeepAlive(1)));
}
