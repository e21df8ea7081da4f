// Receive buffers, the login reply and the device-information reply.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "protocol/LoginReply.h"
#include "protocol/SysInfoReply.h"
#include "transport/FrameAssembler.h"
#include "transport/TcpCliSocket.h"

#include "TestFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins the parts in the order given, with nothing between them. The tests use it to put several
// frames into one chunk and to lengthen a payload word by word.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Collects what the client connection's frame handler is given.
struct Delivered {
    std::vector<std::vector<uint8_t>> frames;
    // Static so that it can be passed as a plain function pointer; the object to fill comes back
    // through the user pointer. The bytes are copied because the frame lies in a buffer that Feed
    // lends again for the next frame.
    static int Handler(int, int, char *frame, int length, void *user)
    {
        static_cast<Delivered *>(user)->frames.emplace_back(frame, frame + length);
        return 1;
    }
};

// Feeds chunks through the listener calls a connection thread makes.
std::vector<std::vector<uint8_t>> Feed(CTcpCliSocket &socket,
                                       const std::vector<std::vector<uint8_t>> &chunks)
{
    // Lives only for this call, yet its address is handed to the socket as the user pointer, so
    // the callbacks have to be cleared before returning.
    Delivered delivered;
    socket.SetCallBack(nullptr, Delivered::Handler, nullptr, &delivered);
    std::vector<char> lent(kFrameSizeLimit);
    for (const auto &chunk : chunks) {
        size_t at = 0;
        while (at < chunk.size()) {
            // onData returns how many bytes it took, which may be fewer than offered when the
            // buffer is nearly full. The position moves on by that count, and the rest is offered
            // again once the frames have been drained.
            at += static_cast<size_t>(socket.onData(0, 0, reinterpret_cast<const char *>(chunk.data() + at),
                                                    static_cast<int>(chunk.size() - at), ""));
            // A return of 0 means there may be more to deal with, so the call repeats until the
            // buffer holds no complete frame. This also makes the room that the next onData call
            // needs.
            while (socket.onDealData(0, 0, lent.data(), static_cast<int>(lent.size())) == 0) {
            }
        }
    }
    // The socket outlives this function, for instance in the login capture test, so it must not
    // keep a pointer to the local collector.
    socket.SetCallBack(nullptr, nullptr, nullptr, nullptr);
    return delivered.frames;
}

} // namespace

TEST(FrameCodec, ClientConnectionTurnsChunksIntoFrames)
{
    // Three words after a 20-byte header make 32 bytes. The split case below cuts them at 5,
    // inside the header, and at 25, five bytes into the payload, so neither part can be taken for
    // a whole frame.
    const auto a = MakeFrame(1021, Words({1, 2, 3}));
    const auto b = MakeFrame(1043, {});
    // One byte shorter than the limit, header included. The next frame is exactly at the limit and
    // is the first size to be dropped.
    const auto big = MakeFrame(1412, std::vector<uint8_t>(kFrameSizeLimit - kFrameHeaderSize - 1, 7));
    const auto tooBig = MakeFrame(1412, std::vector<uint8_t>(kFrameSizeLimit - kFrameHeaderSize, 7));
    auto misaligned = a;
    // Spoils the start byte. The frame is fed as a chunk of its own, because losing alignment
    // empties the whole buffer and would take a following frame in the same chunk with it.
    misaligned[0] = 0xFE;
    auto hugeLength = a;
    // Offset 16 holds the payload length. In 32 bits 0xFFFFFFFF + 20 wraps to 19, which would look
    // like a small frame if the limit were tested on the sum.
    WriteLe32(hugeLength.data() + 16, 0xFFFFFFFF);

    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> chunks;
        std::vector<std::vector<uint8_t>> expected;
    } cases[] = {
        {"two frames in one chunk", {Concat({a, b})}, {a, b}},
        {"a frame over three chunks",
         {{a.begin(), a.begin() + 5}, {a.begin() + 5, a.begin() + 25}, {a.begin() + 25, a.end()}},
         {a}},
        {"lost alignment empties the buffer, then frames resume", {misaligned, b}, {b}},
        {"the largest frame passes, one byte more is dropped", {big, tooBig, b}, {big, b}},
        {"a length that would wrap is dropped", {hugeLength, b}, {b}},
    };
    for (const Case &c : cases) {
        // A new socket for each case, so that bytes left over from one cannot change the next.
        CTcpCliSocket socket;
        EXPECT_EQ(Feed(socket, c.chunks), c.expected) << c.name;
    }
}

TEST(FrameCodec, CapturesOnlyShortLoginReplies)
{
    // 199 is the longest payload that is captured and 200 the first that is not. With the header
    // the captured replies are 44 and 219 bytes, so both fit the 256-byte array below.
    for (size_t payload : {size_t{24}, size_t{199}, size_t{200}}) {
        CTcpCliSocket socket;
        // With every byte 1 the result word reads 0x01010101 and not 100, so capture does not
        // depend on the login having been accepted.
        const auto reply = MakeFrame(1001, std::vector<uint8_t>(payload, 1));
        EXPECT_EQ(Feed(socket, {reply}).size(), 1u) << "every frame reaches the handler";
        unsigned char captured[256];
        const int length = socket.GetSpecialData(captured, sizeof captured);
        // A timeout of 0 only polls the event. The poll comes after GetSpecialData, so it also
        // shows that reading the captured reply leaves the event signalled.
        const bool signalled = KQ_LIB::WaitForSingleObjectEx(socket.GetEvent(), 0) == 0;
        if (payload <= 199) {
            EXPECT_EQ(length, static_cast<int>(reply.size()));
            EXPECT_EQ(std::memcmp(captured, reply.data(), reply.size()), 0);
            EXPECT_TRUE(signalled);
        } else {
            EXPECT_EQ(length, 0);
            EXPECT_FALSE(signalled);
        }
    }
}

TEST(FrameCodec, AssemblerCompactsAndNeverDropsABytePastTheFront)
{
    // A frame of 255,995 bytes of which 255,990 are in: room for 9 more.
    const auto big = MakeFrame(1412, std::vector<uint8_t>(255975, 3));
    const auto tail = MakeFrame(1043, {});
    {
        CFrameAssembler buffer(true);
        // The short frame goes in front so that taking it later leaves a gap of 20 bytes at the
        // start of the buffer, which only compaction can make usable.
        ASSERT_EQ(buffer.Append(reinterpret_cast<const char *>(tail.data()), 20), 20);
        ASSERT_EQ(buffer.Append(reinterpret_cast<const char *>(big.data()), 255990 - 20), 255970);
        std::vector<char> out(kFrameSizeLimit);
        ASSERT_EQ(buffer.TakeFrame(out.data(), kFrameSizeLimit), 20);
        // 20 + 255,970 bytes have been written so far. Another 20 behind them would end at
        // 256,010, past the room there is, so the unread bytes have to move to the front first.
        // Unread then gives 255,970 + 20 = 255,990.
        ASSERT_EQ(buffer.Append(reinterpret_cast<const char *>(big.data()) + 255970, 20), 20);
        EXPECT_EQ(buffer.Unread(), 255990u);
        const auto rest = Concat({std::vector<uint8_t>(big.begin() + 255990, big.end()), tail});
        // Only 9 of the 20 bytes fit: the last 5 of the big frame and the first 4 of the next one.
        // The caller learns this from the return value and has to offer the remainder again.
        EXPECT_EQ(buffer.Append(reinterpret_cast<const char *>(rest.data()), 20), 9);
        EXPECT_EQ(buffer.TakeFrame(out.data(), kFrameSizeLimit), 255995);
        EXPECT_EQ(std::memcmp(out.data(), big.data(), big.size()), 0);
        // Goes on at the tenth byte of rest. The 4 header bytes kept from before and these 16 make
        // up the 20-byte frame, which fails if taking the big frame lost what lay behind it.
        EXPECT_EQ(buffer.Append(reinterpret_cast<const char *>(rest.data()) + 9, 16), 16);
        EXPECT_EQ(buffer.TakeFrame(out.data(), kFrameSizeLimit), 20);
    }
    {
        const auto stream = Concat({big, tail});
        CFrameAssembler buffer(true);
        ASSERT_EQ(buffer.Append(reinterpret_cast<const char *>(stream.data()), 255979), 255979);
        // 255,979 + 20 = 255,999 fills the buffer to its last usable byte, so the append is taken
        // whole although it ends 4 bytes into the second frame.
        EXPECT_EQ(buffer.Append(reinterpret_cast<const char *>(stream.data()) + 255979, 20), 20);
    }
    {
        // Server buffers do not test the start byte.
        CFrameAssembler buffer(false);
        // The last argument sets the start byte to 0x00, which a buffer built with true would
        // reject. One word of payload makes the frame 24 bytes.
        auto frame = MakeFrame(1504, Words({9}), 0, 0, 0, 0x00);
        buffer.Append(reinterpret_cast<const char *>(frame.data()), static_cast<int>(frame.size()));
        std::vector<char> out(64);
        EXPECT_EQ(buffer.TakeFrame(out.data(), 64), 24);
    }
}

TEST(FrameCodec, LoginReplyFields)
{
    // {channels, 0, result, information, session, extra channels}
    struct Case {
        const char *name;
        std::vector<uint8_t> frame;
        // 0 means accepted, which takes result 100 and all six words. A refusal needs only the
        // first three and gives the mapped device code, so 205 becomes -11302. -11000 stands for a
        // payload too short for its result, and -10005 for a frame that is no valid login reply.
        int expected;
    } cases[] = {
        {"accepted", MakeFrame(1001, Words({4, 0, 100, 9, 0xCAFE, 2})), 0},
        {"accepted with more bytes", MakeFrame(1001, Concat({Words({4, 0, 100, 9, 0xCAFE, 2}), Words({0, 0})})), 0},
        {"refused", MakeFrame(1001, Words({0, 0, 205, 0, 0, 0})), -11302},
        {"refused, short", MakeFrame(1001, Words({0, 0, 203})), -11301},
        {"no result word", MakeFrame(1001, Words({4, 0})), -11000},
        {"accepted without session", MakeFrame(1001, Words({4, 0, 100, 9, 1})), -11000},
        {"not a login reply", MakeFrame(1021, Words({4, 0, 100, 9, 1, 2})), -10005},
    };
    for (const Case &c : cases) {
        LoginReply reply;
        EXPECT_EQ(ParseLoginReply(c.frame.data(), static_cast<int>(c.frame.size()), reply), c.expected) << c.name;
        // The fields are checked only after success; a refused or malformed reply promises nothing
        // about them.
        if (c.expected == 0) {
            EXPECT_EQ(reply.channels, 4u);
            EXPECT_EQ(reply.information, 9u);
            EXPECT_EQ(reply.session, 0xCAFEu);
            EXPECT_EQ(reply.extraChannels, 2u);
        }
    }
    auto cut = MakeFrame(1001, Words({4, 0, 100, 9, 1, 2}));
    LoginReply reply;
    // The header still announces 24 payload bytes while only 23 are passed. The result is -10005,
    // as for a wrong command, and not the -11000 of a short payload.
    EXPECT_EQ(ParseLoginReply(cut.data(), static_cast<int>(cut.size()) - 1, reply), -10005)
        << "a length field that disagrees with the frame";
}

TEST(FrameCodec, DeviceInformationReply)
{
    // Builds a payload of a 16-byte result block, with the result at offset 4, and a 396-byte
    // record, 412 bytes in all. Other lengths get the result alone, since the record offsets would
    // lie outside a short payload.
    auto reply = [](const char *version, uint32_t result, size_t length = 412) {
        std::vector<uint8_t> payload(length, 0);
        WriteLe32(payload.data() + 4, result);
        if (length == 412) {
            std::strcpy(reinterpret_cast<char *>(payload.data()) + 16, version);
            // Two different values, so the test can tell which one ends up at record offset 316: 8
            // is the analog count at 288 and 12 is the word sent at 316 itself. Firmware before
            // V1.22 must yield 8.
            WriteLe32(payload.data() + 16 + 288, 8);
            WriteLe32(payload.data() + 16 + 316, 12);
        }
        return payload;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
        // A bare 16-byte block passes its own result on, here 104. A payload of any other
        // unexpected length reports 100 even though its result word says 104.
        int result;
        uint32_t word316;
    } cases[] = {
        {"older firmware takes the analog count", reply("V1.21.R09", 100), 100, 8},
        {"the first firmware with its own word", reply("V1.22.R03", 100), 100, 12},
        {"later firmware", reply("V2.00", 100), 100, 12},
        {"result block only", reply("", 104, 16), 104, 0},
        {"unexpected length: empty record, success", reply("", 104, 300), 100, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> record;
        int result = 0;
        ASSERT_TRUE(ConvertSysInfoReply(0, c.payload.data(), static_cast<int>(c.payload.size()), record, result)) << c.name;
        // The record has its full size even when the reply carried none, so the read at offset 316
        // below stays inside it.
        ASSERT_EQ(record.size(), 396u);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(ReadLe32(record.data() + 316), c.word316) << c.name;
    }

    std::vector<uint8_t> record;
    int result = 0;
    // The payload is a well-formed success block, so only the selector can be the reason for the
    // failure.
    EXPECT_FALSE(ConvertSysInfoReply(9, reply("", 100, 16).data(), 16, record, result)) << "unknown selector";

    // Access points: the wire list holds 32, the record keeps 10.
    std::vector<uint8_t> list(4500, 0);
    // A count of 40 is more than the wire list can hold. The record must say 10, the number it
    // really keeps, in 4 + 10 * 140 = 1,404 bytes.
    WriteLe32(list.data() + 16, 40);
    for (int i = 0; i < 32; ++i)
        list[16 + 4 + i * 140] = static_cast<uint8_t>('a' + i % 26);
    ASSERT_TRUE(ConvertSysInfoReply(3, list.data(), static_cast<int>(list.size()), record, result));
    ASSERT_EQ(record.size(), 1404u);
    EXPECT_EQ(ReadLe32(record.data()), 10u);
    // Entry 9 was marked 'a' + 9 = 'j', so the first ten entries are kept in order and at the same
    // spacing.
    EXPECT_EQ(record[4 + 9 * 140], 'j');
}
