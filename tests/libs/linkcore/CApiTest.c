/* The public header compiles as C and its calls link from C. */
#include "LinkCore.h"

#include <stdio.h>

/* Runs the public calls from plain C in a fixed order: record sizes, a login before NET_SDK_Init,
   then calls on unknown handles between init and cleanup. The first check that fails prints to
   stderr and ends the program with 1, so a later message means that the earlier checks passed. */
static void OnDisconnect(long loginId, char *address, long port, unsigned long user)
{
    (void)loginId;
    (void)address;
    (void)port;
    (void)user;
}

int main(void)
{
    int error = 0;
    if (sizeof(NET_SDK_DEVICEINFO) != 396 || sizeof(NET_SDK_SYSTEM_TIME) != 32 ||
        sizeof(NET_SDK_FILE_DATA) != 180 || sizeof(NET_SDK_FINDINFO) != 56 ||
        sizeof(NET_SDK_SearchByTimeResult) != 23172 || sizeof(NET_SDK_LogList) != 20484 ||
        sizeof(NET_SDK_SearchByRemote_DeviceAll) != 9220 || sizeof(NET_SDK_USER_MANAGER_INFO) != 466228 ||
        sizeof(NET_SDK_CONFIG_NORMAL) != 192 || sizeof(NET_SDK_WORKSTATE) != 2500) {
        fprintf(stderr, "record sizes differ from the wire\n");
        return 1;
    }
    /* Must stay ahead of NET_SDK_Init. The error has to arrive both through the pointer and as the
       last error. */
    if (NET_SDK_Login("127.0.0.1", 1, "admin", "x", NULL, 0, &error, 100, 1) != 0 ||
        error != NET_SDK_ERR_NOT_INIT || NET_SDK_GetLastError() != NET_SDK_ERR_NOT_INIT) {
        fprintf(stderr, "login before init: error %d\n", error);
        return 1;
    }
    if (NET_SDK_Init(OnDisconnect, 0) != 1 || NET_SDK_SetConnectTime(500, 1) != 1) {
        fprintf(stderr, "init failed\n");
        return 1;
    }
    if (NET_SDK_Logout(42) != 0 || NET_SDK_GetLastError() != NET_SDK_ERR_INVALID_HANDLE) {
        fprintf(stderr, "logout of an unknown handle\n");
        return 1;
    }
    {
        char record[144];
        unsigned long returned = 0;
        /* Failure is reported in two ways: NET_SDK_StopPlayBack returns 0, the other two return
           the error code itself. */
        if (NET_SDK_GetDevConfig(42, 20, -1, record, sizeof record, &returned, 1) !=
                NET_SDK_ERR_INVALID_HANDLE ||
            NET_SDK_StopPlayBack(42) != 0 || NET_SDK_GetDownloadPos(42) != NET_SDK_ERR_INVALID_HANDLE) {
            fprintf(stderr, "calls on unknown handles\n");
            return 1;
        }
    }
    /* After the failed calls above, the last error must be back at 0. */
    if (NET_SDK_Cleanup() != 1 || NET_SDK_GetLastError() != 0) {
        fprintf(stderr, "cleanup failed\n");
        return 1;
    }
    return 0;
}
