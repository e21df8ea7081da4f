/*
 * Places request fields at fixed byte offsets in a payload and hands out the finished frame with
 * Take. Builders whose payload begins with the common 12-byte part start from RequestWriter and
 * mostly add their own fields from offset 12; those with a bare or raw payload fill the header
 * themselves. Nothing is kept between calls, so the session and request ids must come in as
 * arguments. A builder that refuses its input returns an empty Frame, and Send answers false for
 * it, so a caller can pass the result straight on.
 */
#include "request/PackSenddata.h"

#include "protocol/CommandCodes.h"
#include "protocol/FrameWriter.h"
#include "transport/TcpSocket.h"

#include <cstring>
#include <string>

namespace {

// Two 16-byte groups per point: {year, month, day, 0}, {hour, minute, second, 0}.
void PutRange(CFrameWriter &w, uint32_t offset, const QueryTime &start, const QueryTime &end)
{
    const QueryTime *points[2] = {&start, &end};
    // The offset moves on by 32 for the second point, so a range takes 64 bytes: from 20 the start
    // lies at 20 to 51 and the end at 52 to 83. The fourth word of a group is not written here and
    // keeps what the new payload holds.
    for (const QueryTime *t : points) {
        w.U32(offset, t->year);
        w.U32(offset + 4, t->month);
        w.U32(offset + 8, t->day);
        w.U32(offset + 16, t->hour);
        w.U32(offset + 20, t->minute);
        w.U32(offset + 24, t->second);
        offset += 32;
    }
}

// Types from 10 up ask for pictures, lower ones for video: 12 gives "jpg" and 2 gives "h264",
// while TypeText gives "M" for both.
const char *FileKindText(uint32_t recordType)
{
    return recordType >= 10 ? "jpg" : "h264";
}

const char *TypeText(uint32_t recordType)
{
    // The values 10 to 14 share the letters of 0 to 4. An unlisted type such as 5 gives an empty
    // text, not the "*" of 0 and 10.
    switch (recordType) {
    case 0:
    case 10:
        return "*";
    case 1:
    case 11:
        return "A";
    case 2:
    case 12:
        return "M";
    case 3:
    case 13:
        return "R";
    case 4:
    case 14:
        return "H";
    default:
        return "";
    }
}

// The by-name search may give the record types as a bit mask (0xFFxx).
void PutRecordTypeByName(CFrameWriter &w, uint32_t offset, uint32_t recordType)
{
    // A plain type has no 0xFF in its second byte: 12 is written as "jpg" and "M", while 0xFF06
    // goes on to the mask below.
    if ((recordType & 0xFF00u) != 0xFF00u) {
        w.Text(offset, FileKindText(recordType), 24);
        w.Text(offset + 24, TypeText(recordType), 32);
        return;
    }
    // The letters come in the fixed order R, M, A, H whatever the mask: 0xFF06 gives "MA" and
    // 0xFF1E gives "RMAH". Bit 0x01 adds no letter, and 0xFF00 leaves the text empty.
    std::string types;
    if (recordType & 0x08)
        types += 'R';
    if (recordType & 0x04)
        types += 'M';
    if (recordType & 0x02)
        types += 'A';
    if (recordType & 0x10)
        types += 'H';
    // Written directly because FileKindText would take a mask for a number above 10 and answer
    // "jpg".
    w.Text(offset, "h264", 24);
    w.Text(offset + 24, types.c_str(), 32);
}

// The 200-byte payload shared by 1420 and 1424.
Frame FileControl(uint16_t command, uint32_t session, uint32_t requestId, uint8_t headerChannel,
                  uint32_t word2, uint32_t actionCode, const NET_SDK_FILE_DATA &file,
                  uint32_t valueX, uint32_t valueY)
{
    CFrameWriter w = RequestWriter(command, 200, session, requestId, word2);
    // The header channel and word2 are separate arguments because the callers differ:
    // BuildDownload fills only the header, BuildDownloadPause both, and BuildSubDownload passes 0
    // for both.
    w.Header().channel = headerChannel;
    w.U32(12, actionCode);
    w.Text(20, file.name, sizeof file.name);
    // The times are copied as they lie in memory, so the layout of these members is the wire
    // layout. Offsets 128, 160 and 192 leave 32 bytes for each; a larger member would run into the
    // next field.
    w.Bytes(128, &file.start, sizeof file.start);
    w.Bytes(160, &file.end, sizeof file.end);
    w.U32(192, valueX);
    w.U32(196, valueY);
    return w.Take();
}

} // namespace

Frame CPackSenddata::BuildLogin(const char *userUtf8, const unsigned char digest[8])
{
    CFrameWriter w(kCmdLogin, 72);
    w.Text(0, userUtf8, 32);
    // The parameter is a plain pointer despite its [8], so the caller must see to it that 8 bytes
    // can be read. They fill 32 to 39; the next field written is at 64.
    w.Bytes(32, digest, 8);
    w.U32(64, 1);
    w.U32(68, 2);
    return w.Take();
}

Frame CPackSenddata::BuildKeepAlive(uint32_t session)
{
    CFrameWriter w(kCmdKeepAlive, 0);
    w.Header().session = session;
    return w.Take();
}

Frame CPackSenddata::BuildQueryConfig(uint32_t session, uint32_t requestId, uint16_t command,
                                      uint32_t configSubType, int channel)
{
    // These lists take no payload, so the common 12 bytes are left out, and configSubType and
    // channel have no effect.
    if (command == kCmdRightList || command == kCmdUserList || command == kCmdGroupList) {
        CFrameWriter w(command, 0);
        w.Header().session = session;
        w.Header().requestId = requestId;
        return w.Take();
    }
    CFrameWriter w = RequestWriter(command, 12, session, requestId, WireChannel(channel));
    // Offset 4 lies inside the common 12 bytes, so this must come after RequestWriter has laid
    // them out.
    w.U32(4, configSubType);
    return w.Take();
}

Frame CPackSenddata::BuildMakeIFrame(uint32_t session, uint32_t requestId, uint8_t channel, uint8_t stream)
{
    CFrameWriter w = RequestWriter(kCmdKeyFrame, 12, session, requestId);
    // Channel and stream travel in the header; the payload is just the common 12 bytes.
    w.Header().channel = channel;
    w.Header().subType = stream;
    return w.Take();
}

Frame CPackSenddata::BuildSerialRead(uint32_t session, uint32_t requestId, int controlKind,
                                     uint32_t bufferLength)
{
    CFrameWriter w =
        RequestWriter(controlKind == 6 ? kCmdSerialReadType6 : kCmdSerialReadType8, 12, session, requestId);
    // The header field holds one byte, so only the low byte of bufferLength is sent: 64 goes out
    // as 64, 300 as 44.
    w.Header().flag2 = static_cast<uint8_t>(bufferLength & 0xFF);
    return w.Take();
}

Frame CPackSenddata::BuildSerialWrite(uint32_t session, uint32_t requestId, int controlKind,
                                      const uint8_t *data, uint32_t length)
{
    // Only a null pointer is refused; length 0 with a valid pointer gives a frame with the common
    // 12 bytes alone. Five bytes of data make a payload of 17.
    if (!data)
        return {};
    CFrameWriter w = RequestWriter(controlKind == 7 ? kCmdSerialWriteType7 : kCmdSerialWriteType9,
                                   12 + length, session, requestId);
    w.Bytes(12, data, length);
    return w.Take();
}

Frame CPackSenddata::BuildGuard(uint32_t session, bool subscribe)
{
    const uint16_t command = subscribe ? kCmdAlarmSubscribe : kCmdAlarmUnsubscribe;
    CFrameWriter w = RequestWriter(command, 12, session, 0);
    // The command is repeated inside the common part, and the request id is 0.
    w.U32(4, command);
    return w.Take();
}

Frame CPackSenddata::BuildTalkData(uint32_t session, uint8_t channel, const uint8_t *data, int length)
{
    // Checked before the casts below, where a negative length would become a huge unsigned size.
    if (!data || length <= 0)
        return {};
    CFrameWriter w(kCmdTalkData, static_cast<uint32_t>(length));
    w.Header().session = session;
    w.Header().channel = channel;
    w.Bytes(0, data, static_cast<uint32_t>(length));
    return w.Take();
}

Frame CPackSenddata::BuildUpgradeData(uint32_t session, uint32_t requestId, const uint8_t *data, int length)
{
    // The sign of length tells the end, not its being 0: -1 gives an empty payload with subType 1,
    // 0 an empty payload with subType 0, and 1024 a payload of 1024 bytes with subType 0. Any
    // negative value counts as the end, and data is then ignored.
    const bool end = length < 0;
    if (!end && !data && length > 0)
        return {};
    CFrameWriter w(kCmdUpgradeData, end ? 0u : static_cast<uint32_t>(length));
    w.Header().session = session;
    w.Header().requestId = requestId;
    w.Header().subType = end ? 1 : 0;
    if (!end)
        w.Bytes(0, data, static_cast<uint32_t>(length));
    return w.Take();
}

Frame CPackSenddata::BuildSnapRequest(uint32_t session, uint32_t requestId, int32_t snapChannel)
{
    CFrameWriter w = RequestWriter(kCmdSnapshot, 16, session, requestId);
    // The cast keeps the bits, so -1 is sent as 0xFFFFFFFF.
    w.U32(12, static_cast<uint32_t>(snapChannel));
    return w.Take();
}

Frame CPackSenddata::BuildTalkRequest(uint32_t session, uint32_t requestId, uint32_t channel,
                                      bool start, const AudioInFormatConfig &format)
{
    // Takes its values from the defaults of AudioInFormatConfig, so changing those defaults also
    // changes what a stop sends.
    static const AudioInFormatConfig kStopFormat;
    const AudioInFormatConfig &sent = start ? format : kStopFormat;
    CFrameWriter w = RequestWriter(kCmdTalk, 32, session, start ? requestId : 0, channel);
    // The word is 0 for a start and 1 for a stop, the reverse of the bool; BuildUpgrade does the
    // same. The four format words then fill 16 to 31, the end of the payload.
    w.U32(12, start ? 0 : 1);
    for (int i = 0; i < 4; ++i)
        w.U32(16 + 4 * i, sent.value[i]);
    return w.Take();
}

Frame CPackSenddata::BuildSubTalkRequest(uint32_t session, uint32_t channel, const AudioInFormatConfig &format)
{
    CFrameWriter w = RequestWriter(kCmdSubTalk, 32, session, 0, channel);
    // The value 2 stands in the word where BuildTalkRequest sends 0 or 1.
    w.U32(12, 2);
    w.U32(20, format.value[2]);
    w.U32(24, format.value[2]);
    w.U32(28, format.value[3]);
    return w.Take();
}

Frame CPackSenddata::BuildPtz(uint32_t session, uint32_t requestId, uint32_t code, uint32_t channel,
                              uint32_t p1, uint32_t p2, uint32_t p3, bool stop)
{
    CFrameWriter w = RequestWriter(kCmdPtz, 48, session, requestId, channel);
    w.U32(12, code);
    w.U32(16, channel);
    // Takes a word index, not a byte offset: word 5 is byte 20 and word 9 is byte 36. The 48-byte
    // payload ends with word 11.
    auto word = [&w](int index, uint32_t value) { w.U32(static_cast<uint32_t>(4 * index), value); };
    // The code decides which words carry the parameters, and stop matters only in this first
    // group. A code outside the groups, such as 14 or 20, is sent with just the code and channel.
    if (code <= 13) {
        word(5, p1);
        word(6, stop ? 0xFFFFFFFFu : 0x0000FFFFu);
    } else if (code >= 17 && code <= 19) {
        word(6, p1);
    } else if (code == 26 || code == 27) {
        // The three parameters go in reverse order: p3 in word 5, p2 in word 6, p1 in word 7.
        word(7, p1);
        word(6, p2);
        word(5, p3);
    } else if (code >= 28 && code <= 30) {
        word(7, p1);
    } else if (code == 33) {
        word(9, p1);
    }
    return w.Take();
}

Frame CPackSenddata::BuildUpgrade(uint32_t session, uint32_t requestId, uint32_t upgradeType, bool start)
{
    CFrameWriter w = RequestWriter(kCmdUpgradeStart, 20, session, requestId);
    w.U32(12, start ? 0 : 1);
    w.U32(16, upgradeType);
    return w.Take();
}

Frame CPackSenddata::BuildSearchDevice(uint32_t session, uint32_t requestId, uint32_t protocol)
{
    CFrameWriter w = RequestWriter(kCmdRemoteSearch, 16, session, requestId);
    w.U32(12, protocol);
    return w.Take();
}

Frame CPackSenddata::BuildQueryLog(uint32_t session, uint32_t requestId, uint32_t logType,
                                   uint32_t position, const QueryTime &start, const QueryTime &end)
{
    CFrameWriter w = RequestWriter(kCmdQueryLog, 84, session, requestId);
    w.U32(12, logType);
    w.U32(16, position);
    // The 64 bytes of the range start at 20 and end exactly at 84, the payload size.
    PutRange(w, 20, start, end);
    return w.Take();
}

Frame CPackSenddata::BuildMonitor(uint32_t session, uint32_t requestId, uint32_t channel,
                                  uint32_t streamType, uint32_t extra, uint32_t action)
{
    CFrameWriter w = RequestWriter(kCmdLive, 32, session, action == 0 ? requestId : 0, channel);
    w.U32(12, action);
    w.U32(16, channel);
    w.U32(20, streamType);
    w.U32(28, extra);
    return w.Take();
}

Frame CPackSenddata::BuildSubMonitor(uint32_t session, uint32_t channel, uint32_t streamType, uint32_t extra)
{
    Frame frame = BuildMonitor(session, 0, channel, streamType, extra, 2);
    // BuildMonitor has set its own command, so bytes 14 and 15 of the finished frame are replaced
    // by kCmdSubLive, low byte first. These offsets are tied to the header layout and must change
    // with it. The 32-byte payload guarantees that both bytes exist.
    frame[14] = static_cast<uint8_t>(kCmdSubLive & 0xFF);
    frame[15] = static_cast<uint8_t>(kCmdSubLive >> 8);
    return frame;
}

Frame CPackSenddata::BuildDownload(uint32_t session, uint32_t requestId, int action, int mode,
                                   uint32_t valueX, uint32_t valueY, const NET_SDK_FILE_DATA &file)
{
    uint32_t code;
    // Only actions 0 and 1 look at mode: action 1 gives 1, or 9 with a mode. Codes 2, 3 and 7 are
    // not produced here; BuildDownloadPause and BuildSubDownload send them. An unknown action
    // gives an empty frame.
    switch (action) {
    case 0:
        code = mode ? 8 : 0;
        break;
    case 1:
        code = mode ? 9 : 1;
        break;
    case 2:
        code = 4;
        break;
    case 3:
        code = 10;
        break;
    case 4:
        code = 11;
        break;
    default:
        return {};
    }
    return FileControl(kCmdDownload, session, requestId, static_cast<uint8_t>(file.channel & 0xFF),
                       0, code, file, valueX, valueY);
}

Frame CPackSenddata::BuildDownloadPause(uint32_t session, const NET_SDK_FILE_DATA &file, bool pause,
                                        uint32_t value)
{
    // The header gets only the low byte of the channel, while word2 carries it whole: channel 257
    // is 1 in the header and 257 in the payload.
    return FileControl(kCmdDownload, session, 0, static_cast<uint8_t>(file.channel & 0xFF),
                       static_cast<uint32_t>(file.channel), pause ? 2 : 3, file, value, 0);
}

Frame CPackSenddata::BuildSubDownload(uint32_t session, const NET_SDK_FILE_DATA &file, bool flag,
                                      uint32_t value)
{
    return FileControl(kCmdSubDownload, session, 0, 0, 0, 7, file, flag ? 1 : 0, value);
}

Frame CPackSenddata::BuildFindRecordByTime(uint32_t session, uint32_t requestId, int32_t channel,
                                           uint32_t recordType, const QueryTime &start,
                                           const QueryTime &end, uint32_t finalWord)
{
    CFrameWriter w = RequestWriter(kCmdFindByTime, 144, session, requestId, static_cast<uint32_t>(channel));
    // The channel widened to 64 bits: its high word.
    w.U32(12, channel < 0 ? 0xFFFFFFFFu : 0);
    // The low word follows the high one: channel 3 is sent as 0 then 3, channel -1 as 0xFFFFFFFF
    // twice.
    w.U32(16, static_cast<uint32_t>(channel));
    w.Text(20, FileKindText(recordType), 24);
    w.Text(44, TypeText(recordType), 32);
    PutRange(w, 76, start, end);
    w.U32(140, finalWord);
    return w.Take();
}

Frame CPackSenddata::BuildFindRecordByName(uint32_t session, uint32_t requestId, int32_t channel,
                                           uint32_t recordType, const QueryTime &start, const QueryTime &end)
{
    CFrameWriter w = RequestWriter(kCmdFindByName, 140, session, requestId, static_cast<uint32_t>(channel));
    w.U32(12, static_cast<uint32_t>(channel));
    PutRecordTypeByName(w, 16, recordType);
    // The channel takes one word here and two in BuildFindRecordByTime. The type texts therefore
    // end at 72, and this word brings the range to 76 in both requests.
    w.U32(72, 0x0000FFFFu);
    PutRange(w, 76, start, end);
    return w.Take();
}

bool CPackSenddata::Send(CTcpSocket *connection, const Frame &frame)
{
    if (!connection || frame.empty())
        return false;
    // A result of 0 counts as failure just as a negative one does.
    return connection->WriteData(0, 0, reinterpret_cast<const char *>(frame.data()),
                                 static_cast<int>(frame.size())) > 0;
}
