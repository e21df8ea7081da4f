#pragma once
// Network namespaces for simulated devices, joined by a bridge to the
// test's own namespace (which the test thread leaves for a fresh one):
// broadcasts between them behave as on a real LAN. Needs root and 'ip'.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace wdtest {

// Network namespaces for the devices, a bridge between them and the test.
class Namespaces {
public:
    ~Namespaces() { TearDown(); }

    // Why the machine cannot do it; empty when done.
    std::string SetUp(int devices)
    {
        if (::geteuid() != 0)
            return "not root";
        if (std::system("ip -V >/dev/null 2>&1") != 0)
            return "no ip command";
        m_prefix = "wd" + std::to_string(::getpid()) + "n";
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || ::unshare(CLONE_NEWNET) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        m_moved = true;
        if (!Run("ip link set lo up") || !Run("ip link add wdbr0 type bridge") ||
            !Run("ip addr add 10.77.0.1/24 dev wdbr0") || !Run("ip link set wdbr0 up") ||
            !Run("ip route add default dev wdbr0"))
            return "cannot set up the bridge";
        for (int i = 1; i <= devices; ++i) {
            const std::string ns = Device(i), veth = "wdv" + std::to_string(i);
            if (!Run("ip netns add " + ns))
                return "ip netns add failed";
            m_created.push_back(ns);
            if (!Run("ip link add " + veth + " type veth peer name eth0 netns " + ns) ||
                !Run("ip link set " + veth + " master wdbr0 up") || !Run("ip -n " + ns + " link set lo up") ||
                !Run("ip -n " + ns + " addr add " + Address(i) + "/24 dev eth0") ||
                !Run("ip -n " + ns + " link set eth0 up"))
                return "cannot connect " + ns;
        }
        return "";
    }
    std::string Device(int i) const { return m_prefix + std::to_string(i); }
    static std::string Address(int i) { return "10.77.0." + std::to_string(10 + i); }

    void TearDown()
    {
        for (const std::string &ns : m_created)
            Run("ip netns del " + ns);
        m_created.clear();
        if (m_moved && ::setns(m_home, CLONE_NEWNET) == 0)
            m_moved = false;
        if (m_home >= 0)
            ::close(m_home);
        m_home = -1;
    }

private:
    static bool Run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    std::string m_prefix;
    int m_home = -1;
    bool m_moved = false;
    std::vector<std::string> m_created;
};


} // namespace wdtest
