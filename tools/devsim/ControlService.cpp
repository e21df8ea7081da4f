/*
 * Answers the serial port, snapshot and firmware upgrade commands of a simulated device. Handle
 * picks the work by command number and returns false for a command it does not know. Load has to
 * run before the first snapshot, since it fills the two pictures that Snapshot sends. Serial bytes
 * are kept per port and shared by the connections, while upgrade totals are kept per connection
 * from the start request until the end mark or OnClose. Serial, snapshot and upgrade start replies
 * go through Answer; upgrade pieces and progress get frames built from a fresh header.
 */
#include "ControlService.h"

#include <fstream>
#include <iterator>

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

// Handle maps 1574 and 1576 to port 1, and 1570 and 1572 to port 2.
constexpr uint16_t kSerialRead8 = 1570;
constexpr uint16_t kSerialWrite9 = 1572;
constexpr uint16_t kSerialRead6 = 1574;
constexpr uint16_t kSerialWrite7 = 1576;
constexpr uint16_t kSnapshot = 1560;
constexpr uint16_t kSnapshotData = 1561;
constexpr uint16_t kUpgradeStart = 1520;
constexpr uint16_t kUpgradeStartReply = 1521;
constexpr uint16_t kUpgradeData = 1522;
constexpr uint16_t kUpgradeAck = 1523;
constexpr uint16_t kUpgradeProgress = 1524;
constexpr uint32_t kUpgradeFinished = 515;

bool ReadFile(const std::string &path, std::string &out, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Appends the low bytes of value, lowest first, as BMP headers need: 54 in 4 bytes becomes 36 00
// 00 00.
void PutLe(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string CControlService::GeneratedBmp(int width, int height)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 321 needs 963 bytes and takes 964.
    const uint32_t row = uint32_t(width * 3 + 3) & ~3u;
    const uint32_t pixels = row * uint32_t(height);
    std::string bmp = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, so 320 by 240 gives 54 + 230400
    // = 230454 bytes.
    PutLe(bmp, 54 + pixels, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 54, 4);
    PutLe(bmp, 40, 4);
    PutLe(bmp, uint32_t(width), 4);
    // A positive height means the rows are stored bottom up, so y = 0 below is the lowest row of
    // the picture.
    PutLe(bmp, uint32_t(height), 4);
    PutLe(bmp, 1, 2);
    PutLe(bmp, 24, 2);
    PutLe(bmp, 0, 4);
    PutLe(bmp, pixels, 4);
    PutLe(bmp, 2835, 4);
    PutLe(bmp, 2835, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 0, 4);
    for (int y = 0; y < height; ++y) {
        // Starting from zeros leaves the padding bytes at the end of the row zero.
        std::string line(row, '\0');
        for (int x = 0; x < width; ++x) {
            // Pixels are stored blue, green, red: blue grows to the right, green upwards, and red
            // stays at 128.
            line[size_t(3 * x)] = char(x * 255 / width);
            line[size_t(3 * x + 1)] = char(y * 255 / height);
            line[size_t(3 * x + 2)] = char(128);
        }
        bmp += line;
    }
    return bmp;
}

bool CControlService::Load(std::string &error)
{
    const SDeviceConfig &config = m_device.Config();
    if (!config.jpegFile.empty() && !ReadFile(config.jpegFile, m_jpeg, error))
        return false;
    // The answer is one frame, which must stay below the peer's receive buffer.
    if (m_jpeg.size() + kHeaderSize + 16 >= kMaxFrameBytes) {
        error = "the JPEG picture of --jpeg must be smaller than 255,000 bytes";
        return false;
    }
    // The BMP needs no such limit because Snapshot cuts it into packets.
    if (!config.bmpFile.empty())
        return ReadFile(config.bmpFile, m_bmp, error);
    m_bmp = GeneratedBmp(320, 240);
    return true;
}

bool CControlService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case kSerialRead6:
        SerialRead(conn, frame, 1);
        return true;
    case kSerialRead8:
        SerialRead(conn, frame, 2);
        return true;
    case kSerialWrite7:
        SerialWrite(conn, frame, 1);
        return true;
    case kSerialWrite9:
        SerialWrite(conn, frame, 2);
        return true;
    case kSnapshot:
        Snapshot(conn, frame);
        return true;
    case kUpgradeStart:
    case kUpgradeData:
        Upgrade(conn, frame);
        return true;
    default:
        return false;
    }
}

void CControlService::Answer(CSimConnection &conn, const SFrame &request, uint16_t command, const std::string &payload)
{
    // The copy leaves the caller's frame unchanged, so Snapshot can answer the same request
    // several times.
    SFrame answered = request;
    answered.header.requestId += 1;
    conn.Send(CSimDevice::Reply(answered, command, payload));
}

void CControlService::SerialRead(CSimConnection &conn, const SFrame &frame, int port)
{
    std::string &buffer = m_serial[port];
    // The capacity the peer names is only traced; the whole buffer is sent whatever it says.
    m_device.Trace().Event("SERIAL", m_device.Name(), conn.Id(),
                           " op=read port=" + std::to_string(port) + " capacity=" + std::to_string(frame.header.flag2) +
                               " len=" + std::to_string(buffer.size()));
    Answer(conn, frame, uint16_t(frame.header.command + 1),
           CSimDevice::ResultBlock(frame.header.session, kResultOk) + buffer);
    // Cleared only after the answer has been built from it, so each written byte is read back
    // once.
    buffer.clear();
}

void CControlService::SerialWrite(CSimConnection &conn, const SFrame &frame, int port)
{
    // The data starts after a 12-byte preamble; a shorter payload would make the subtraction below
    // wrap round.
    if (frame.payloadSize < 12) {
        conn.Drop("short");
        return;
    }
    const size_t length = frame.payloadSize - 12;
    std::string &buffer = m_serial[port];
    // Keeps what still fits in the buffer and discards the rest: with 4000 bytes held and 200
    // arriving, 96 are taken. The trace below gives the length that arrived.
    const size_t take = std::min(length, kSerialBuffer - std::min(kSerialBuffer, buffer.size()));
    buffer.append(reinterpret_cast<const char *>(frame.payload + 12), take);
    m_device.Trace().Event("SERIAL", m_device.Name(), conn.Id(),
                           " op=write port=" + std::to_string(port) + " len=" + std::to_string(length));
    Answer(conn, frame, uint16_t(frame.header.command + 1), CSimDevice::ResultBlock(frame.header.session, kResultOk));
}

void CControlService::Snapshot(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 16) {
        conn.Drop("short");
        return;
    }
    const int32_t channel = int32_t(ReadU32(frame.payload + 12));
    // Channels -1 and -2 select the BMP and channels from 0 up the JPEG; anything lower gets no
    // answer.
    if (channel < -2)
        return;
    const bool bmp = channel < 0;
    const std::string &picture = bmp ? m_bmp : m_jpeg;
    uint64_t packets = 0;
    if (!bmp) {
        Answer(conn, frame, kSnapshotData, picture);
        packets = 1;
    } else {
        // Only the first packet carries the request id; an empty one ends the picture.
        SFrame later = frame;
        later.header.requestId = 0xFFFFFFFF; // plus one: 0
        // The generated picture of 230454 bytes goes out as seven full packets and one of 1078
        // bytes; the empty one makes nine.
        for (size_t done = 0; done < picture.size(); done += kSnapshotPacket, ++packets)
            Answer(conn, packets == 0 ? frame : later, kSnapshotData, picture.substr(done, kSnapshotPacket));
        // For an empty picture the loop sends nothing, so this closing packet is the first and
        // carries the request id.
        Answer(conn, packets == 0 ? frame : later, kSnapshotData, std::string());
        ++packets;
    }
    m_device.Trace().Event("SNAP", m_device.Name(), conn.Id(),
                           " ch=" + std::to_string(channel) + " bytes=" + std::to_string(picture.size()) +
                               " packets=" + std::to_string(packets));
}

void CControlService::Upgrade(CSimConnection &conn, const SFrame &frame)
{
    const uint32_t session = frame.header.session;
    if (frame.header.command == kUpgradeStart) {
        // The upgrade type is read from bytes 16 to 19, hence the minimum of 20.
        if (frame.payloadSize < 20) {
            conn.Drop("short");
            return;
        }
        // A second start on the same connection resets its totals.
        m_upgrades[&conn] = SUpgrade();
        m_device.Trace().Event("UPGRADE", m_device.Name(), conn.Id(),
                               " action=start type=" + std::to_string(ReadU32(frame.payload + 16)));
        Answer(conn, frame, kUpgradeStartReply, CSimDevice::ResultBlock(session, kResultOk));
        return;
    }
    // Pieces and end marks without a start on this connection are ignored, with no answer.
    auto it = m_upgrades.find(&conn);
    if (it == m_upgrades.end())
        return;
    SUpgrade &upgrade = it->second;
    SFrameHeader h;
    h.session = session;
    // Both conditions make the end mark; an empty payload under another sub-type still counts as a
    // piece.
    if (frame.header.subType == 1 && frame.payloadSize == 0) {
        m_device.Trace().Event("UPGRADE", m_device.Name(), conn.Id(),
                               " action=end index=" + std::to_string(frame.header.requestId) + " pieces=" +
                                   std::to_string(upgrade.pieces) + " bytes=" + std::to_string(upgrade.bytes) +
                                   " fnv=" + Hex64(upgrade.hash));
        h.command = kUpgradeProgress;
        // The result field carries the progress here: 50 first, then the finishing value 515.
        conn.Send(BuildFrame(h, CSimDevice::ResultBlock(session, 50)));
        conn.Send(BuildFrame(h, CSimDevice::ResultBlock(session, kUpgradeFinished)));
        // This ends the life of the upgrade reference, so nothing may use it afterwards.
        m_upgrades.erase(it);
        return;
    }
    ++upgrade.pieces;
    upgrade.bytes += frame.payloadSize;
    // Each piece continues from the previous hash, so the final value covers the pieces in order
    // of arrival.
    upgrade.hash = Fnv1a(upgrade.hash, frame.payload, frame.payloadSize);
    m_device.Trace().Event("UPGRADE", m_device.Name(), conn.Id(),
                           " action=piece index=" + std::to_string(frame.header.requestId) +
                               " len=" + std::to_string(frame.payloadSize));
    h.command = kUpgradeAck;
    conn.Send(BuildFrame(h, CSimDevice::ResultBlock(session, kResultOk)));
}

void CControlService::OnClose(CSimConnection &conn)
{
    // The map is keyed by the connection's address; a leftover entry could be taken up by a later
    // connection at the same address.
    m_upgrades.erase(&conn);
}

}  // namespace devsim
