#pragma once
// Shared pieces of the logic tests: a run-time tree with a catalogue of test
// plug-ins, devices in the store, and a recorder of the messages the hub
// hands to the application.

#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicMdl.h"
#include "LogicMsg.h"
#include "PluginTree.h"
#include "SDKManager.h"
#include "SdkStaging.h"
#include "StoredDevice.h"
#include "TempAppTree.h"
#include "TestThreads.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <condition_variable>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace logictest {

inline QString PluginFile(const char *name)
{
    return QStringLiteral(WD_TEST_PLUGIN_DIR "/lib%1.so").arg(QLatin1String(name));
}

using Entry = wdtest::CatalogueEntry;
using wdtest::CatalogueXml;

// The plug-in tree, whose plug-ins the tests load themselves: the loaded
// plug-ins go before the store.
class LogicTree : public wdtest::PluginTree
{
public:
    ~LogicTree() { CSDKManager::UnInstance(); }

    // Copies a test plug-in into the SDK folder under the given name.
    bool AddPlugin(const char *plugin, const QString &as) const
    {
        return QFile::copy(PluginFile(plugin), SdkDir() + QLatin1Char('/') + as);
    }
    // The build's staged plug-ins and libraries (not its catalogue), and the
    // scripted test plug-in beside them as libscripted.so.
    bool AddStagedAndScripted() const
    {
        return wdtest::CopyStagedSdk(SdkDir(), false)
            && AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so"));
    }
};

// Loads the libraries of the build's staged bin/SDK that the plug-ins load
// (not the plug-ins themselves) once for the process's life. They keep
// records until the program's end and find their own helpers next to where
// they were loaded, so they are loaded from the staged folder, which
// outlives every test's copy; the plug-ins copied into a test's tree find
// them by name.
inline void PinStagedLibraries(const char *netPlugin)
{
    static const bool pinned = [netPlugin] {
        QDirIterator files(QStringLiteral(WD_STAGED_SDK_DIR), {QStringLiteral("lib*.so*")}, QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString name = QFileInfo(file).fileName();
            if (name != QLatin1String(netPlugin) && !name.startsWith(QLatin1String("libPlayApi")))
                dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NODELETE);
        }
        return true;
    }();
    (void)pinned;
}

// Stores a device (in memory) and returns its id.
inline int64_t AddDevice(int64_t id, const char *address, int port, int vendor, const char *password = "123456")
{
    wdtest::StoredDevice(id)
        .Address(address)
        .Name(QByteArray("dev ") + QByteArray::number(static_cast<qlonglong>(id)))
        .Account("admin", password)
        .Port(port)
        .Vendor(vendor)
        .Channels(4)
        .AlarmInputs(2)
        .Store();
    return id;
}

// The test plug-in's control functions, looked up in the loaded library.
class PluginControls
{
public:
    explicit PluginControls(const QString &path)
    {
        m_library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    }
    ~PluginControls()
    {
        if (m_library)
            dlclose(m_library);
    }
    PluginControls(const PluginControls &) = delete;
    PluginControls &operator=(const PluginControls &) = delete;

    bool isValid() const { return m_library != nullptr; }
    template <class Fn>
    Fn Get(const char *name) const
    {
        return m_library ? reinterpret_cast<Fn>(dlsym(m_library, name)) : nullptr;
    }

private:
    void *m_library = nullptr;
};

// Everything the hub hands to the application, in order.
class Recorder
{
public:
    static int Callback(Inner_Msg &msg, void *user)
    {
        static_cast<Recorder *>(user)->Add(msg);
        return 0;
    }

    void Add(const Inner_Msg &msg)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_msgs.push_back(msg);
        }
        m_added.notify_all();
    }

    std::vector<Inner_Msg> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_msgs;
    }

    // Waits for a message matching pred that has not been taken by an
    // earlier Take; marks it taken.
    bool Take(const std::function<bool(const Inner_Msg &)> &pred, Inner_Msg *out = nullptr,
              std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_added.wait_for(lock, timeout, [&] {
            for (size_t i = 0; i < m_msgs.size(); ++i) {
                if (m_taken.size() < m_msgs.size())
                    m_taken.resize(m_msgs.size(), false);
                if (!m_taken[i] && pred(m_msgs[i])) {
                    m_taken[i] = true;
                    if (out)
                        *out = m_msgs[i];
                    return true;
                }
            }
            return false;
        });
    }

    // Marks every message recorded so far as taken.
    void TakeAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_taken.assign(m_msgs.size(), true);
    }

    size_t Count(const std::function<bool(const Inner_Msg &)> &pred) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Inner_Msg &msg : m_msgs)
            n += pred(msg) ? 1 : 0;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<Inner_Msg> m_msgs;
    std::vector<bool> m_taken;
};

// Copies the build's staged bin/SDK (catalogue, settings, plug-ins and the
// libraries they load) into the tree; false when the build has not staged
// the system's network plug-in.
inline bool CopyStagedSdk(const LogicTree &tree)
{
    return QFile::exists(QStringLiteral(WD_SDK_DIR "/libKQSDK.so")) && wdtest::CopyStagedSdk(tree.SdkDir());
}

// The same, for tests that load the network plug-in of family 0.
inline void PinStagedLibraries()
{
    PinStagedLibraries("libKQSDK.so");
}

inline std::function<bool(const Inner_Msg &)> Notify(int32_t type, int64_t devId)
{
    return [=](const Inner_Msg &m) { return m.kind == LOGIC_MSG_NOTIFY && m.type == type && m.devId == devId; };
}

inline std::function<bool(const Inner_Msg &)> Answer(uint32_t seq)
{
    return [=](const Inner_Msg &m) { return m.kind == LOGIC_MSG_RESPONSE && m.seq == seq; };
}

inline Inner_Msg Message(int32_t type, int32_t kind, int64_t devId = 0, uint32_t seq = 0)
{
    Inner_Msg msg;
    msg.type = type;
    msg.kind = kind;
    msg.devId = devId;
    msg.seq = seq;
    return msg;
}

} // namespace logictest
