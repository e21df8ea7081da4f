#pragma once
// Turns one request into one frame: Build* make the frame's bytes, Send
// writes it in one piece to a connection (true when the connection took it).
// Session ids and request ids are given by the device session. Above the
// wire format (protocol/) and the connections (transport/), below the device
// sessions; the frames of configuration writes, users and LAN datagrams are
// the wire format's own (ConfigRecords.h, UserRecords.h, LanDatagram.h).

#include "protocol/DvrRecords.h"
#include "protocol/FrameWriter.h"

#include <cstdint>

class CTcpSocket;

class CPackSenddata {
public:
    // Login (1000): the UTF-8 user name (32 bytes, not terminated when it fills
    // them), the 8-character password digest padded to 32 bytes, then 1 and 2.
    static Frame BuildLogin(const char *userUtf8, const unsigned char digest[8]);
    // Keep-alive (1006): a header alone with the session id.
    static Frame BuildKeepAlive(uint32_t session);
    // Configuration read (commands 1020, 1042, 1360, ...); channel -1 for all.
    // The user, user-right and group lists (1470, 1472, 1474) are a header alone.
    static Frame BuildQueryConfig(uint32_t session, uint32_t requestId, uint16_t command,
                                  uint32_t configSubType, int channel);
    static Frame BuildMakeIFrame(uint32_t session, uint32_t requestId, uint8_t channel, uint8_t stream);
    // controlKind 6 (serial port 1) reads with 1574, others with 1570.
    static Frame BuildSerialRead(uint32_t session, uint32_t requestId, int controlKind, uint32_t bufferLength);
    // controlKind 7 (serial port 1) writes with 1576, others with 1572.
    static Frame BuildSerialWrite(uint32_t session, uint32_t requestId, int controlKind,
                                  const uint8_t *data, uint32_t length);
    static Frame BuildGuard(uint32_t session, bool subscribe);
    // Empty for no data.
    static Frame BuildTalkData(uint32_t session, uint8_t channel, const uint8_t *data, int length);
    // length -1 marks the end of the file.
    static Frame BuildUpgradeData(uint32_t session, uint32_t requestId, const uint8_t *data, int length);
    static Frame BuildSnapRequest(uint32_t session, uint32_t requestId, int32_t snapChannel);
    // A start carries the session's talk format; a stop request id 0 and the
    // fixed format 128, 8000, 8, 11.
    static Frame BuildTalkRequest(uint32_t session, uint32_t requestId, uint32_t channel, bool start,
                                  const AudioInFormatConfig &format);
    static Frame BuildSubTalkRequest(uint32_t session, uint32_t channel, const AudioInFormatConfig &format);
    static Frame BuildPtz(uint32_t session, uint32_t requestId, uint32_t code, uint32_t channel,
                          uint32_t p1, uint32_t p2, uint32_t p3, bool stop);
    static Frame BuildUpgrade(uint32_t session, uint32_t requestId, uint32_t upgradeType, bool start);
    static Frame BuildSearchDevice(uint32_t session, uint32_t requestId, uint32_t protocol);
    static Frame BuildQueryLog(uint32_t session, uint32_t requestId, uint32_t logType,
                               uint32_t position, const QueryTime &start, const QueryTime &end);
    // action: 0 start, 1 stop, 3 pause, 4 resume (all but a start carry
    // request id 0).
    static Frame BuildMonitor(uint32_t session, uint32_t requestId, uint32_t channel,
                              uint32_t streamType, uint32_t extra, uint32_t action);
    static Frame BuildSubMonitor(uint32_t session, uint32_t channel, uint32_t streamType, uint32_t extra);
    // action: 0 start, 1 stop, 2 .. 4; mode non-zero selects the second code set.
    static Frame BuildDownload(uint32_t session, uint32_t requestId, int action, int mode,
                               uint32_t valueX, uint32_t valueY, const NET_SDK_FILE_DATA &file);
    static Frame BuildDownloadPause(uint32_t session, const NET_SDK_FILE_DATA &file, bool pause, uint32_t value);
    static Frame BuildSubDownload(uint32_t session, const NET_SDK_FILE_DATA &file, bool flag, uint32_t value);
    static Frame BuildFindRecordByTime(uint32_t session, uint32_t requestId, int32_t channel,
                                       uint32_t recordType, const QueryTime &start,
                                       const QueryTime &end, uint32_t finalWord);
    static Frame BuildFindRecordByName(uint32_t session, uint32_t requestId, int32_t channel,
                                       uint32_t recordType, const QueryTime &start, const QueryTime &end);

    // Writes a frame in one piece; false for no connection, an empty frame or a
    // connection that did not take it.
    static bool Send(CTcpSocket *connection, const Frame &frame);
};
