// devsim_record: records the frames that libLinkCore and a simulated device
// exchange, as seeds for the fuzz targets of both sides. The device runs in
// this process; the library reaches it through a relay on loopback that cuts
// each direction into frames and writes every frame to a file of its own.
//
//   devsim_record <device-to-library dir> <library-to-device dir> [record files dir]
//   devsim_record --lan <device-to-library dir>
//
// The library logs in, reads the device information of every selector, reads
// and writes a configuration record, reads a selector the device refuses,
// reads configuration records, abilities and the user lists, searches record
// files (in the simulator's record files, when given) by name and by time,
// reads the device log, searches for remote devices, sends a keep-alive and
// logs out. Each direction also gets its whole byte stream as one more file.
//
// With --lan, two simulated devices answer a LAN search and a network setting
// that carries the first device's own record back; each answer datagram is a
// file of its own (the seeds of the library's LAN search reader).

#include "DevSimOptions.h"
#include "DevSimServer.h"

#include "protocol/FrameHeader.h"
#include "protocol/LanDatagram.h"
#include "session/Manager.h"
#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kHeader = 20;

int ListenLoopback(uint16_t &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(sa.sin_port);
    return fd;
}

int ConnectLoopback(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

bool WriteFile(const std::string &path, const char *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// One direction of the relay: the bytes seen so far, cut into frames.
class Recorder {
public:
    explicit Recorder(std::string dir) : m_dir(std::move(dir)) {}

    void Add(const char *data, size_t size)
    {
        m_stream.append(data, size);
        m_pending.append(data, size);
        while (m_pending.size() >= kHeader) {
            const auto *h = reinterpret_cast<const uint8_t *>(m_pending.data());
            const size_t length = h[16] | h[17] << 8 | h[18] << 16 | size_t(h[19]) << 24;
            if (m_pending.size() < kHeader + length)
                break;
            std::string frame = m_pending.substr(0, kHeader + length);
            m_pending.erase(0, kHeader + length);
            // Repeats (the keep-alive every second) add nothing.
            if (!m_seen.insert(frame).second)
                continue;
            const unsigned command = uint8_t(frame[14]) | uint8_t(frame[15]) << 8;
            char name[64];
            std::snprintf(name, sizeof name, "/%02d-%u.bin", ++m_count, command);
            m_ok = WriteFile(m_dir + name, frame.data(), frame.size()) && m_ok;
        }
    }
    bool Finish()
    {
        return WriteFile(m_dir + "/stream.bin", m_stream.data(), m_stream.size()) && m_ok && m_pending.empty();
    }
    int Count() const { return m_count; }

private:
    std::string m_dir;
    std::string m_stream, m_pending;
    std::set<std::string> m_seen;
    int m_count = 0;
    bool m_ok = true;
};

// Copies bytes both ways between one accepted client and the device until
// either side closes or stopFd becomes readable.
void Relay(int listenFd, uint16_t devicePort, int stopFd, Recorder &toLibrary, Recorder &toDevice)
{
    pollfd accepting[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(accepting, 2, -1) <= 0 || accepting[1].revents)
        return;
    const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    const int device = ConnectLoopback(devicePort);
    char buffer[65536];
    while (client >= 0 && device >= 0) {
        pollfd fds[3] = {{client, POLLIN, 0}, {device, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        if (fds[2].revents)
            break;
        bool open = true;
        for (int side = 0; side < 2 && open; ++side) {
            if (!fds[side].revents)
                continue;
            const ssize_t n = recv(fds[side].fd, buffer, sizeof buffer, 0);
            open = n > 0 && send(fds[1 - side].fd, buffer, size_t(n), MSG_NOSIGNAL) == n;
            if (open)
                (side == 0 ? toDevice : toLibrary).Add(buffer, size_t(n));
        }
        if (!open)
            break;
    }
    if (client >= 0)
        close(client);
    if (device >= 0)
        close(device);
}

// The simulator of the given options, serving on a thread of its own until
// the stop pipe's read end becomes readable (a relay watches it too).
class ServingSimulator
{
public:
    // Prints why and returns false when the options or the start fail.
    bool Start(const std::vector<std::string> &options)
    {
        std::string error;
        if (!devsim::CDevSimOptions::Parse(options, m_config, error)) {
            std::fprintf(stderr, "devsim_record: %s\n", error.c_str());
            return false;
        }
        m_server = std::make_unique<devsim::CDevSimServer>(m_config);
        if (!m_server->Start(error) || pipe2(m_stop, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "devsim_record: %s\n", error.c_str());
            return false;
        }
        m_serving = std::thread([this] { m_server->Run(m_stop[0]); });
        return true;
    }
    // False when the stop could not be written.
    bool SignalStop()
    {
        const char byte = 1;
        return write(m_stop[1], &byte, 1) == 1;
    }
    void Join() { m_serving.join(); }

    devsim::CDevSimServer &Server() { return *m_server; }
    const devsim::SDevSimConfig &Config() const { return m_config; }
    int StopFd() const { return m_stop[0]; }

private:
    devsim::SDevSimConfig m_config;
    std::unique_ptr<devsim::CDevSimServer> m_server;
    int m_stop[2] = {-1, -1};
    std::thread m_serving;
};

// Sends one datagram to the LAN responder and collects up to `answers`
// replies (fewer when none comes for a while).
std::vector<std::string> AskLanResponder(int fd, uint16_t port, const Frame &request, size_t answers)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::string> got;
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) !=
        static_cast<ssize_t>(request.size()))
        return got;
    while (got.size() < answers) {
        pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 5000) <= 0)
            break;
        char datagram[2048];
        const ssize_t n = recv(fd, datagram, sizeof datagram, 0);
        if (n > 0)
            got.emplace_back(datagram, size_t(n));
    }
    return got;
}

int RecordLan(const std::string &dir)
{
    ServingSimulator sim;
    if (!sim.Start({"--lan-port", "0", "--device", "dvr1", "--channels", "4", "--device", "nvr2", "--type", "1",
                    "--channels", "16"}))
        return 1;
    devsim::CDevSimServer &server = sim.Server();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    int count = 0;
    bool ok = fd >= 0;
    auto save = [&](const std::string &datagram) {
        const unsigned command = datagram.size() >= kHeader ? (uint8_t(datagram[14]) | uint8_t(datagram[15]) << 8) : 0;
        char name[64];
        std::snprintf(name, sizeof name, "/%02d-%u.bin", ++count, command);
        ok = WriteFile(dir + name, datagram.data(), datagram.size()) && ok;
    };
    const size_t devices = sim.Config().devices.size();
    const std::vector<std::string> records = AskLanResponder(fd, server.LanPort(), BuildLanSearch(), devices);
    for (const std::string &r : records)
        save(r);
    ok = ok && records.size() == devices;
    if (ok && records.front().size() == kFrameHeaderSize + kLanRecordSize) {
        // The network part of the record, sent back unchanged: the device
        // whose MAC address it carries acknowledges it.
        const auto *record = reinterpret_cast<const uint8_t *>(records.front().data()) + kFrameHeaderSize;
        const std::vector<std::string> acks = AskLanResponder(fd, server.LanPort(), BuildSetNetwork(record), 1);
        for (const std::string &a : acks)
            save(a);
        ok = acks.size() == 1;
    }
    if (fd >= 0)
        close(fd);
    ok = sim.SignalStop() && ok;
    sim.Join();
    std::printf("%d datagrams from the LAN responder%s\n", count, ok ? "" : ", with failures");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--lan")
        return RecordLan(argv[2]);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: devsim_record <device-to-library dir> <library-to-device dir> [record files dir]\n"
                     "       devsim_record --lan <device-to-library dir>\n");
        return 2;
    }
    std::vector<std::string> options = {"--device", "dvr1", "--channels", "4", "--log-entries", "20"};
    if (argc == 4) {
        options.push_back("--disk");
        options.push_back(argv[3]);
    }
    ServingSimulator sim;
    if (!sim.Start(options))
        return 1;
    uint16_t relayPort = 0;
    const int listenFd = ListenLoopback(relayPort);
    Recorder toLibrary(argv[1]), toDevice(argv[2]);
    std::thread relaying([&] { Relay(listenFd, sim.Server().Ports().front().second, sim.StopFd(), toLibrary, toDevice); });

    // Request ids count from 1 per login: the information reads of selectors
    // 0 to 4 carry ids 1 to 5, as the library's fuzz target expects them.
    CManager manager;
    manager.Init(nullptr, 0);
    NET_SDK_DEVICEINFO info;
    int loginError = 0;
    const long handle = manager.Login_Dev("127.0.0.1", relayPort, "admin", "123456", &info, &loginError, 0, 5000, 1);
    CDvrDevice *device = nullptr;
    int failures = handle == 0 || manager.IsDeviceValid(handle, &device, nullptr, nullptr) != 0;
    if (device) {
        Cdeviceconfig &config = manager.DeviceConfig();
        std::vector<unsigned char> record(4500);
        int returned = 0;
        for (uint32_t selector = 1; selector <= 4; ++selector)
            failures += config.QueryConfig(device, 1020, selector, -1, record.data(),
                                           static_cast<uint32_t>(record.size()), &returned, true, 5000) != 0;
        // Refused: an unknown selector (the reply reaches no caller).
        config.QueryConfig(device, 1020, 9, -1, record.data(), 396, &returned, true, 500);
        failures += config.QueryConfig(device, 1042, 24, 0, record.data(), 52, &returned, true, 5000) != 0;
        const uint8_t alarm[52] = {1, 0, 0, 0, 5};
        failures += config.SetupConfig(device, 1040, 24, 0, alarm, sizeof alarm, 5000) != 0;
        // Records with texts, abilities, the user lists, device blocks.
        const struct {
            unsigned long id;
            unsigned long size;
        } ids[] = {{20, 144},   {31, 2048}, {38, 1680}, {9, 252}, {12, 3204}, {48, 8196},
                   {1, 466228}, {18, 192},  {29, 24},   {33, 40}, {61, 200},  {51, 64}};
        std::vector<char> block(466228);
        unsigned long got = 0;
        for (const auto &id : ids)
            failures += config.GetDevConfig(device, id.id, -1, block.data(), id.size, &got, 1) != 0;
        // Searches, the log and the remote search.
        if (argc == 4) {
            NET_SDK_FINDINFO find{0, 0, {2024, 1, 1, 0, 0, 0}, {2024, 1, 1, 23, 59, 59}};
            NET_SDK_FILE_DATA files[64];
            int count = 0;
            failures += config.QueryRecordFileByName(device, find, files, 64, &count, 5000) != 0;
            NET_SDK_SearchByTime byTime{};
            byTime.start = {2024, 1, 1, 0, 9, 0, 0, 0};
            byTime.end = {2024, 1, 1, 0, 11, 0, 0, 0};
            auto maps = std::make_unique<NET_SDK_SearchByTimeResult>();
            failures += config.QueryRecordFileByTime(device, byTime, maps.get(), 5000) != 0;
        }
        NET_SDK_LogSearchCondition condition{};
        condition.end = {2030, 1, 1, 0, 0, 0, 0, 0};
        auto log = std::make_unique<NET_SDK_LogList>();
        failures += config.QueryLog(device, condition, log.get(), 5000) != 0;
        auto remote = std::make_unique<NET_SDK_SearchByRemote_DeviceAll>();
        failures += config.SearchDeviceByRemote(device, 1, remote.get(), 5000) != 0;
        manager.EndDeviceUse(device);
        manager.AllSendHeartBeat();
        failures += manager.Logout_Dev(handle) != 0;
    }
    manager.Uninit();

    failures += !sim.SignalStop();
    relaying.join();
    sim.Join();
    close(listenFd);
    failures += !toLibrary.Finish() + !toDevice.Finish();
    std::printf("%d frames to the library, %d to the device, %d failures\n", toLibrary.Count(),
                toDevice.Count(), failures);
    return failures == 0 ? 0 : 1;
}
