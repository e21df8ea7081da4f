// The exported NET_SDK_* functions: thin wrappers over the manager that never
// let an exception out.

#include <LinkCore.h>

#include "session/Manager.h"

#include <new>

namespace {

template <class Result, class Body>
Result Guarded(Result onFailure, Body body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
    } catch (...) {
        CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
    }
    return onFailure;
}

} // namespace

extern "C" {

NET_SDK_API int NET_SDK_Init(NET_SDK_DisConnectCallBack callback, unsigned long user)
{
    return Guarded(0, [&] {
        if (g_Manager.Init(callback, user) == 0)
            return 1;
        CManager::SetLastError(NET_SDK_ERR_NO_MEMORY);
        return 0;
    });
}

NET_SDK_API int NET_SDK_Cleanup(void)
{
    return Guarded(0, [&] {
        g_Manager.Uninit();
        CManager::SetLastError(0);
        return 1;
    });
}

NET_SDK_API long NET_SDK_GetLastError(void)
{
    return CManager::GetLastError();
}

NET_SDK_API int NET_SDK_SetConnectTime(unsigned long wait_ms, unsigned long tries)
{
    const int result = g_Manager.SetConnectTime(wait_ms, tries);
    if (result != 1) {
        CManager::SetLastError(result);
        return 0;
    }
    return 1;
}

NET_SDK_API int NET_SDK_SetDVRMessCallBack(NET_SDK_MessCallBack callback, unsigned long user)
{
    return g_Manager.SetMessCallBack(callback, user);
}

NET_SDK_API long NET_SDK_Login(const char *address, int port, const char *user, const char *password,
                               NET_SDK_DEVICEINFO *info, int flags, int *error, int wait_ms, int tries)
{
    return Guarded(0L, [&]() -> long {
        if (port <= 0 || port > 65535) {
            if (error)
                *error = NET_SDK_ERR_INVALID_ARG;
            CManager::SetLastError(NET_SDK_ERR_INVALID_ARG);
            return 0;
        }
        return g_Manager.Login_Dev(address, static_cast<unsigned short>(port), user, password, info,
                                   error, flags, wait_ms, tries);
    });
}

NET_SDK_API int NET_SDK_Logout(long loginId)
{
    return Guarded(0, [&] {
        const int result = g_Manager.Logout_Dev(loginId);
        if (result != 0) {
            CManager::SetLastError(result);
            return 0;
        }
        return 1;
    });
}

} // extern "C"
