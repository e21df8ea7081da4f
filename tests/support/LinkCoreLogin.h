#pragma once

// A second login to a simulated device through libLinkCore, as the process
// has it loaded (linked, or loaded by the device plug-in): records seeded and
// read back by their libLinkCore configuration id, beside what the program
// under test sends.
#include "DevSimProcess.h"

#include <LinkCore.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

class LinkCoreLogin {
public:
    // library: the path of the libLinkCore the process has loaded.
    LinkCoreLogin(const char *library, uint16_t port)
    {
        void *lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        m_login = reinterpret_cast<decltype(m_login)>(dlsym(lib, "NET_SDK_Login"));
        m_logout = reinterpret_cast<decltype(m_logout)>(dlsym(lib, "NET_SDK_Logout"));
        m_get = reinterpret_cast<decltype(m_get)>(dlsym(lib, "NET_SDK_GetDevConfig"));
        m_set = reinterpret_cast<decltype(m_set)>(dlsym(lib, "NET_SDK_SetDevConfig"));
        dlclose(lib);
        if (!m_login || !m_logout || !m_get || !m_set)
            return;
        NET_SDK_DEVICEINFO info{};
        int error = 0;
        m_handle = m_login("127.0.0.1", port, DevSimProcess::kDefaultUser, DevSimProcess::kDefaultPassword,
                           &info, 0, &error, 10000, 1);
    }
    ~LinkCoreLogin()
    {
        if (m_handle > 0)
            m_logout(m_handle);
    }
    LinkCoreLogin(const LinkCoreLogin &) = delete;
    LinkCoreLogin &operator=(const LinkCoreLogin &) = delete;

    bool Ok() const { return m_handle > 0; }

    // bytes of a configuration id's record (a channel's entry, or -1 for the
    // whole record); a failed read fails the test and gives zeros.
    std::vector<unsigned char> Read(unsigned long id, int channel, size_t bytes)
    {
        std::vector<unsigned char> record(bytes, 0);
        unsigned long got = 0;
        EXPECT_GT(m_get(m_handle, id, channel, reinterpret_cast<char *>(record.data()),
                        static_cast<unsigned long>(record.size()), &got, 10000),
                  0)
            << "id " << id << " channel " << channel;
        return record;
    }
    bool Write(unsigned long id, int channel, std::vector<unsigned char> record)
    {
        return m_set(m_handle, id, channel, reinterpret_cast<char *>(record.data()),
                     static_cast<unsigned long>(record.size()), 10000) > 0;
    }

private:
    long m_handle = 0;
    decltype(&NET_SDK_Login) m_login = nullptr;
    decltype(&NET_SDK_Logout) m_logout = nullptr;
    decltype(&NET_SDK_GetDevConfig) m_get = nullptr;
    decltype(&NET_SDK_SetDevConfig) m_set = nullptr;
};
