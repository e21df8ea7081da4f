#pragma once
// Simulated devices on a LAN of their own: each in a network namespace on a
// bridge with the test's namespace, answering LAN search and set-network
// broadcasts on the real port. For tests that search through the plug-ins
// and see rows by family. Needs root and 'ip'; a test skips without them.
// Threads the test starts after Start() share its network; threads started
// before (in an earlier test of the same process) do not.

#include "DevSimProcess.h"
#include "NetNamespaces.h"

#include <memory>
#include <string>
#include <vector>

namespace wdtest {

class SimulatedLan {
public:
    struct Device {
        std::string name;
        int type = 0; // devsim's --type: 0 DVR, 1 NVR, 2 IPC, 3 HVR, 4 IVR, 5 MVR
        std::string mac;
    };

    ~SimulatedLan()
    {
        for (auto &sim : m_sims)
            sim->Kill(SIGTERM);
    }

    // Why the devices could not be started; empty when they all run.
    std::string Start(const std::vector<Device> &devices)
    {
        std::string failed = m_network.SetUp(int(devices.size()));
        if (!failed.empty())
            return failed;
        for (size_t i = 0; i < devices.size(); ++i) {
            const Device &d = devices[i];
            m_sims.push_back(std::make_unique<DevSimProcess>());
            if (!m_sims.back()->Start({"--netns", m_network.Device(int(i) + 1), "--bind", Address(i),
                                       "--lan-port", "34569", "--device", d.name, "--type",
                                       std::to_string(d.type), "--mac", d.mac}))
                return "devsim: " + m_sims.back()->LastError();
        }
        return "";
    }

    // The i-th device's address (from 0) and its simulator.
    static std::string Address(size_t i) { return Namespaces::Address(int(i) + 1); }
    DevSimProcess &Sim(size_t i) { return *m_sims.at(i); }
    // The test's own address on the bridge.
    static std::string TestAddress() { return "10.77.0.1"; }

private:
    Namespaces m_network;
    std::vector<std::unique_ptr<DevSimProcess>> m_sims;
};

} // namespace wdtest
