// What a login hands the application of the device, through the system's
// network plug-in and through the test plug-in that stands in for it over
// libLinkCore, against the simulator: the same record from both.

#include "DevSimProcess.h"
#include "LogicTestSupport.h"

#include <KQSDK.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace plugin_login_record_test {

struct LoginPlugin {
    void *library = nullptr;
    decltype(&KQRv_InitSDK) init = nullptr;
    decltype(&KQRv_UnInitSDK) uninit = nullptr;
    decltype(&KQRv_LoginDevice) login = nullptr;
    decltype(&KQRv_Logout) logout = nullptr;

    bool Load(const std::string &path)
    {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        init = reinterpret_cast<decltype(init)>(dlsym(library, "KQRv_InitSDK"));
        uninit = reinterpret_cast<decltype(uninit)>(dlsym(library, "KQRv_UnInitSDK"));
        login = reinterpret_cast<decltype(login)>(dlsym(library, "KQRv_LoginDevice"));
        logout = reinterpret_cast<decltype(logout)>(dlsym(library, "KQRv_Logout"));
        return init && uninit && login && logout;
    }
    ~LoginPlugin()
    {
        if (library)
            dlclose(library);
    }
};

// The record as a list of its fields, for a comparison that names them.
std::vector<std::pair<std::string, int>> Fields(const _Out_DevInfo &info)
{
    return {{"channels", info.channels},
            {"alarmInputs", info.alarmInputs},
            {"alarmOutputs", info.alarmOutputs},
            {"value12", info.value12},
            {"digitalChannels", info.digitalChannels},
            {"value20", info.value20},
            {"reserved24", info.reserved24},
            {"deviceType", info.deviceType},
            {"callerValues[0]", info.callerValues[0]},
            {"callerValues[1]", info.callerValues[1]}};
}

// The system plug-in's own test (tests/libs/kqsdk) says what each device
// gives; here the test plug-in must give the same, field by field.
TEST(PluginLoginRecord, TheTestPluginHandsOverWhatTheSystemPluginDoes)
{
    // libLinkCore keeps the records of retired threads for the process's
    // life: loaded once, as the program does.
    static void *const linkCore = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(linkCore, nullptr) << dlerror();
    LoginPlugin system, stand;
    ASSERT_TRUE(system.Load(WD_STAGED_SDK_DIR "/libKQSDK.so")) << dlerror();
    ASSERT_TRUE(stand.Load(logictest::PluginFile("wdtest_netsdk_linkcore").toStdString())) << dlerror();

    const std::vector<std::string> devices[] = {
        {"--channels", "8", "--alarm-in", "6", "--alarm-out", "2"},
        {"--type", "1", "--channels", "16"},
        {"--type", "2", "--channels", "1"},
        {"--type", "3"},
        {"--type", "4", "--alarm-in", "0"},
        {"--type", "5"},
        // The information text names the type whatever the kind.
        {"--information", "DVR QJ-4"},
        {"--type", "1", "--information", "QJ"},
    };
    for (const std::vector<std::string> &device : devices) {
        std::vector<std::string> args{"--device", "dvr1"};
        args.insert(args.end(), device.begin(), device.end());
        std::string shown;
        for (const std::string &arg : args)
            shown += arg + ' ';
        SCOPED_TRACE(shown);
        DevSimProcess sim;
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
        std::vector<std::pair<std::string, int>> records[2];
        int n = 0;
        for (LoginPlugin *sdk : {&system, &stand}) {
            ASSERT_TRUE(sdk->init(1));
            // What the caller knew already.
            _Out_DevInfo info{};
            info.channels = 77;
            info.reserved24 = 78;
            info.deviceType = -1;
            info.callerValues[0] = 5;
            info.callerValues[1] = 6;
            const int64_t login = sdk->login("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
            EXPECT_NE(login, 0);
            EXPECT_TRUE(sim.WaitForTrace("action=subscribe", n + 1)) << "the alarm channel is opened";
            sdk->logout(login);
            sdk->uninit();
            records[n++] = Fields(info);
        }
        EXPECT_EQ(records[1], records[0]);
    }
}

} // namespace plugin_login_record_test
