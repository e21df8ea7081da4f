#pragma once

// A login of its own to a simulated device through a network plug-in the
// process has loaded (found by its file, never loaded a second time): it
// reads and writes what the device stores, not what the program under test
// holds.
#include "DevSimProcess.h"

#include <KQSDK.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <cstdint>

class PluginLogin
{
public:
    // plugin: the file of the loaded plug-in.
    PluginLogin(const QString &plugin, uint16_t port)
    {
        const QString loaded = QFileInfo(plugin).canonicalFilePath();
        m_library = dlopen(QFile::encodeName(loaded).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!m_library)
            return;
        m_get = reinterpret_cast<decltype(m_get)>(dlsym(m_library, "KQRv_GetDevConfig"));
        m_set = reinterpret_cast<decltype(m_set)>(dlsym(m_library, "KQRv_SetDevConfig"));
        m_logout = reinterpret_cast<decltype(m_logout)>(dlsym(m_library, "KQRv_Logout"));
        auto login = reinterpret_cast<decltype(&KQRv_LoginDevice)>(dlsym(m_library, "KQRv_LoginDevice"));
        if (!m_get || !m_set || !m_logout || !login)
            return;
        _Out_DevInfo info{};
        m_login =
            login("127.0.0.1", port, DevSimProcess::kDefaultUser, DevSimProcess::kDefaultPassword, &info, 0);
    }
    ~PluginLogin()
    {
        if (m_login)
            m_logout(m_login);
        if (m_library)
            dlclose(m_library);
    }
    PluginLogin(const PluginLogin &) = delete;
    PluginLogin &operator=(const PluginLogin &) = delete;

    bool LoggedIn() const { return m_login != 0; }
    // A configuration code's block of a channel (-1: the device's), waiting
    // up to wait_ms for the answer.
    bool Get(int64_t code, int32_t channel, void *out, uint64_t size, int32_t wait_ms) const
    {
        return m_login && m_get(m_login, code, channel, nullptr, out, wait_ms, size, false);
    }
    bool Set(int64_t code, int32_t channel, void *block, uint64_t size) const
    {
        return m_login && m_set(m_login, code, channel, block, size, false);
    }

private:
    void *m_library = nullptr;
    decltype(&KQRv_GetDevConfig) m_get = nullptr;
    decltype(&KQRv_SetDevConfig) m_set = nullptr;
    decltype(&KQRv_Logout) m_logout = nullptr;
    int64_t m_login = 0;
};
