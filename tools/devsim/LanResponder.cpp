/*
 * Turns one received datagram into the datagrams to send back, on behalf of all simulated devices.
 * Answer checks the frame, then either describes every device or writes new network settings into
 * the devices whose configured MAC address matches. Both paths use the device's own network
 * record, so a later search reports what an earlier setting stored.
 */
#include "LanResponder.h"

#include <arpa/inet.h>
#include <cstring>

#include "SimDevice.h"
#include "Trace.h"
#include "WireFrame.h"

namespace devsim {

namespace {

constexpr uint8_t kBroadcastMark = 0x58;
constexpr uint16_t kSearch = 1530;
constexpr uint16_t kSearchReply = 1531;
constexpr uint16_t kSetNetwork = 1532;
constexpr uint16_t kSetNetworkReply = 1533;

std::string Datagram(uint16_t command, const std::string &payload)
{
    SFrameHeader h;
    h.flag3 = kBroadcastMark;
    h.command = command;
    return BuildFrame(h, payload);
}

std::string Dotted(const uint8_t *addressNbo)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, addressNbo, text, sizeof text);
    return text;
}

}  // namespace

// 144 bytes of network record, 160 of description and 8 of tail make 312. The serial lands at 144,
// the firmware at 208 and the type at 304. The network record must hold at least 144 bytes, as
// that many are read without a check.
std::string CLanResponder::SearchRecord(CSimDevice &device)
{
    const std::vector<uint8_t> &network = device.NetworkRecord();
    std::string record(reinterpret_cast<const char *>(network.data()), kNetworkRecordSize);
    std::string description(160, '\0');
    auto *p = reinterpret_cast<uint8_t *>(&description[0]);
    WriteFixedText(p, 64, device.Config().serial);
    WriteFixedText(p + 64, 64, device.Config().firmware);
    record += description;
    std::string tail(8, '\0');
    WriteU32(reinterpret_cast<uint8_t *>(&tail[0]), uint32_t(device.Config().type));
    return record + tail;
}

std::vector<std::string> CLanResponder::Answer(const uint8_t *data, size_t size, const std::string &sender)
{
    std::vector<std::string> answers;
    // Must come first: the header is decoded from these bytes, and size - kHeaderSize below would
    // wrap around for a shorter datagram.
    if (size < kHeaderSize)
        return answers;
    const SFrameHeader h = DecodeHeader(data);
    if (h.start != kFrameStart || h.flag3 != kBroadcastMark || h.length != size - kHeaderSize)
        return answers;
    if (h.command == kSearch && h.length == 0) {
        for (auto &device : m_devices)
            answers.push_back(Datagram(kSearchReply, SearchRecord(*device)));
        m_trace.Event("LAN", "-", 0, " from=" + sender + " cmd=1530 answers=" + std::to_string(answers.size()));
        return answers;
    }
    if (h.command != kSetNetwork || h.length != kNetworkRecordSize) {
        m_trace.Event("LAN", "-", 0, " from=" + sender + " cmd=" + std::to_string(h.command) + " ignored");
        return answers;
    }
    const uint8_t *record = data + kHeaderSize;
    const std::string mac = ReadFixedText(record + 109, 32);
    // The loop does not stop at a match, so devices sharing a MAC address each take the record and
    // answer. With no match the list stays empty.
    for (auto &device : m_devices) {
        if (device->Config().mac != mac)
            continue;
        std::vector<uint8_t> &network = device->NetworkRecord();
        // The device keeps its own MAC address; everything else is the record's.
        std::memcpy(network.data(), record, 109);
        // The MAC text fills bytes 109 to 140, so the copy resumes at 141 for the last 3 bytes.
        std::memcpy(network.data() + 141, record + 141, kNetworkRecordSize - 141);
        m_trace.Event("SETNET", device->Name(), 0,
                      " from=" + sender + " ip=" + Dotted(record + 64) + " name=" +
                          CTrace::Printable(ReadFixedText(record, 64)));
        std::string ack(16, '\0');
        WriteU32(reinterpret_cast<uint8_t *>(&ack[4]), kResultOk);
        answers.push_back(Datagram(kSetNetworkReply, ack));
    }
    return answers;
}

}  // namespace devsim
