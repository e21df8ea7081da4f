#pragma once
// Starts the device simulator (build/bin/devsim) for one test and stops it
// again. Plain C++ and POSIX, no Qt. The simulator is killed when the thread
// that started it ends, so start it from the test's own thread.
//
// Each Start gets a fresh trace file; devsim appends one line per frame it
// receives and per event:
//   OPEN  t_ms=<ms> dev=<name> conn=<n> peer=<addr:port>
//   RX    t_ms=<ms> dev=<name> conn=<n> cmd=<code> session=<u32> req=<u32> ch=<u8> sub=<u8> len=<bytes>
//   LOGIN t_ms=<ms> dev=<name> conn=<n> user=<name> result=<code> session=<u32>
//   DROP  t_ms=<ms> dev=<name> conn=<n> reason=<start|length|login|short|idle|slow>
//   CLOSE t_ms=<ms> dev=<name> conn=<n>
//   CONFIG t_ms=<ms> dev=<name> conn=<n> cmd=<code> sub=<u32> data=<hex>   (a block of up to 32 bytes
//   written) USER  t_ms=<ms> dev=<name> conn=<n> cmd=<code> result=<code>           (user or group changed)
//   LOG   t_ms=<ms> dev=<name> conn=<n> position=<n> count=<n> | cleared
//   FILE  t_ms=<ms> dev=<name> conn=<n> action=<claim|start|stop|pause|resume|seek|fast|slow|end> ...
//         (start: kind=<playback|download> ch= files= result=; pause and
//         resume: ch= sent=<bytes sent of the stream>; seek: ch=
//         start=<yyyy-mm-dd_hh:mm:ss> offset=; fast and slow: ch= level=)
// Connections are numbered per device from 1; a user name is printed with
// bytes outside '!'..'~' and '%' as %XX.
//
// What a simulated device answers:
// - login (1000): reply 1001 with a 24-byte payload {u32 analog channels,
//   u32 0, u32 result, u32 device type, u32 session id, u32 digital
//   channels}; the session id is also in the reply header. Result 100 for a
//   known user with the right password digest, kResultWrongPassword for a
//   wrong digest, kResultUnknownUser for a name the device does not have
//   (all other words 0 then). A login payload shorter than 64 bytes drops
//   the connection.
// - every other request needs the session id of a live login in its header,
//   else it is ignored; a session ends when the connection that logged in
//   closes or logs in again. Keep-alive (1006) is never answered.
// - device information (1020, selectors 0-4) -> 1021, configuration read
//   (1042) -> 1043 and write (1040) -> 1041, each with the request's session
//   and request id, payload = 16-byte result block {u32 session, u32 result,
//   0, 0} followed by the data. Unknown selectors, sub-types, channels and
//   writes of the wrong size get a bare result block with a result other
//   than 100.
// - the 396-byte device information (selector 0): version text at 0
//   (--firmware), build time at 192, serial text at 224, analog channels at
//   288, alarm inputs 296, alarm outputs 300, device type 312, all channels
//   316, digital channels 324, a text at 332. An NVR (--type 1) has only
//   digital channels, other kinds only analog ones.
// - the network record (configuration sub-type 15, 144 bytes) holds --name
//   at 0, the address at 64, the port at 76, 80 and 88, --mac at 109.
// - configuration blocks of other commands (channel names 1048/1046, device
//   commands 1450, the time 1452, disk control 1460, 1525, 1540-1544, 1590,
//   1632, key 1550, network alarm 1506) are answered with their command plus
//   one; a read returns what a write stored (channel names start as UTF-8
//   texts, the time as 2024-01-01 12:00:00). Abilities (1360) of sub-types
//   0-12, 15 and 18; users, groups and rights (1470-1488) from the accounts:
//   the first in group "admin", the others in "user".
// - --disk DIR: record files in the device's layout DIR/yyyy-mm-dd/ccc/
//   hh.mm.ss-hh.mm.ss[T][@x][n].h264 (pictures hh.mm.ss[T][@x][n].jpg),
//   reported as /mnt/sd/...; searched by name (1440, at most 64 a reply; none
//   in range: result 109) and by time (1444: a 4-bit record type a minute of
//   the range's first day), played back and downloaded as tools/devsim/
//   RecordService.h tells. --log-entries N made-up log entries (1442, pages of
//   128; device command 7 clears them), or --log-file PATH with one entry a
//   line, a type name, a tab and the detail; an entry holds its type name at
//   0, the detail at 56, its time at 124 and the next position at 156.
//   --remote-devices N cameras for 1700.
// - a frame not starting with 0xFF, or of 256,000 bytes or more, drops the
//   connection.
//
// Live video, talk, alarms, control, P2P, LAN search and DDNS (more trace lines):
//   SUBLIVE/LIVE t_ms dev conn ch= stream= [action=start|stop|pause|resume] result=
//   LIVEEND  ... ch= reason=stop|limit|close|claimed bytes= packets= frames= stalls= fnv=<FNV-1a 64, hex>
//   PTZ      ... ch= code= w5= w6= w7= w9=        (the request's words)
//   PTZSTORE ... ch= presets=<n,...> cruises=<c:n/n;...>   (what the camera keeps after a preset or
//   cruise command: tools/devsim/LiveService.h)
//   KEYFRAME ... ch= stream=      SERIAL ... op=read|write port= [capacity=] len=
//   TALK     ... action=claim|start|stop format=<four words>    TALKDATA ... len= req= ch= fnv=
//   GUARD    ... action=subscribe|unsubscribe word1=     ALARM ... ch= type= state=
//   SNAP     ... ch= bytes= packets=      UPGRADE ... action=start type= | piece index= len= | end pieces=
//   bytes= fnv= LAN/SETNET/DDNS dev=- conn=0 (LAN search, set-network, DDNS lookups)     COMMAND dev=
//   taken|refused
// - a stream claimed with 1413 on a connection of its own (-> 1414) starts with
//   1410 action 0 on the main one (-> 1411, request id plus one) and sends the
//   --stream file (framing A or B, looped) at its rate in 1412 packets of at
//   most 32,768 bytes; stop, pause and resume are not answered.
// - control answers (1411, 1431, 1521, 1561, 1563, 1571-1577) carry the
//   request id plus one; a BMP snapshot (channel -1, -2) comes in 32 KiB
//   packets, the later ones with request id 0, closed by an empty packet.
// - talk audio (1432) is echoed as 1433 while a talk runs; serial writes are
//   read back by serial reads of the same port; upgrade pieces are acknowledged
//   (1523, 100), the end mark is answered with 1524 50 and 1524 515.
// - --p2p-port: channels there begin with the 16-byte check packet.
// - --lan-port: one 1531 per device to a well-formed 1530, one 1533 from the
//   device whose MAC a 1532 record carries (its network record then changes).
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class DevSimProcess {
public:
    static constexpr const char *kDefaultUser = "admin";
    static constexpr const char *kDefaultPassword = "123456";
    static constexpr uint32_t kResultOk = 100;
    static constexpr uint32_t kResultWrongPassword = 203;
    static constexpr uint32_t kResultUnknownUser = 205;

    DevSimProcess();
    ~DevSimProcess();                       // kills (SIGKILL) and reaps if still running
    DevSimProcess(const DevSimProcess &) = delete;
    DevSimProcess &operator=(const DevSimProcess &) = delete;

    // Starts build/bin/devsim (path given by WD_BIN_DIR) with args, waits for READY.
    // A running simulator is killed first. False (see LastError) when devsim
    // exits, fails to start or is not ready within the time.
    bool Start(const std::vector<std::string> &args, int timeout_ms = 60000);
    uint16_t Port(const std::string &device) const;   // 0 when unknown
    // Sends the signal and reaps; a process that outlives SIGTERM/SIGINT by
    // 5 s is killed. SIGSTOP and SIGCONT only freeze and thaw it (every device
    // hangs with its connections open, as a device that stops answering).
    void Kill(int sig = SIGKILL);
    bool Running() const;
    pid_t Pid() const;
    // The wait status once the process has been reaped, -1 before.
    int ExitStatus() const;
    std::string LastError() const;

    // ---- P2P, LAN search, DDNS, commands.
    uint16_t P2PPort(const std::string &device) const; // 0 when it serves none
    uint16_t LanPort() const { return m_lanPort; }     // 0 when not serving LAN search
    uint16_t DdnsPort() const { return m_ddnsPort; }   // 0 when not serving DDNS
    // Writes one command line to devsim's standard input (started with
    // --control stdin), e.g. "dvr1 alarm 0 4 1". False when it cannot.
    bool Command(const std::string &line);
    // The same, then waits until devsim has read the line: true when it took
    // it, false when it refused it or never read it.
    bool CommandTaken(const std::string &line, int timeout_ms = 30000);

    std::string TraceFile() const;          // a fresh temp file passed as --trace, read by tests
    std::vector<std::string> TraceLines() const;
    // Waits until at least `count` trace lines contain `needle`.
    bool WaitForTrace(const std::string &needle, int count = 1, int timeout_ms = 30000) const;
    // The value of `key=` in a trace line ("" when absent).
    static std::string TraceField(const std::string &line, const std::string &key);

private:
    void Reap(bool block) const;

    mutable pid_t m_pid = -1;
    mutable int m_status = -1;
    std::map<std::string, uint16_t> m_ports;
    std::map<std::string, uint16_t> m_p2pPorts;
    uint16_t m_lanPort = 0;
    uint16_t m_ddnsPort = 0;
    int m_commandFd = -1; // devsim's standard input
    std::string m_traceFile;
    std::string m_error;
};
