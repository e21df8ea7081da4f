/*
 * Plug-ins that export only some of their functions, with results chosen to
 * show how the binding reads them. Built twice: as a NetSDK plug-in and as a
 * play plug-in (WD_PLAY_PLUGIN).
 */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

static int g_initFamily = -1;
static int g_inputCalls = 0;

/* For the tests: what the plug-in saw. */
EXPORT int WdTest_InitFamily(void) { return g_initFamily; }
EXPORT int WdTest_InputCalls(void) { return g_inputCalls; }

#ifndef WD_PLAY_PLUGIN

/* No KQRv_LoginDevice, no KQRv_SendPtzCtrl. */
EXPORT int KQRv_InitSDK(int family)
{
    g_initFamily = family;
    return 1;
}

/* A bool whose low byte is 0: failure, whatever the other bits say. */
EXPORT int KQRv_IoControl(long login, int type, void *buffer, int size)
{
    (void)login;
    (void)type;
    (void)buffer;
    (void)size;
    return 256;
}

/* A bool whose low byte is not 0: success. */
EXPORT int KQRv_MakeKeyFrame(long login, int channel, int stream)
{
    (void)login;
    (void)channel;
    (void)stream;
    return 0x101;
}

EXPORT long KQRv_StopRealPlay(long play, long a, long b)
{
    (void)a;
    (void)b;
    return play + 1;
}

#else

/* Only these two of the stream functions, and a few with odd results. */
EXPORT int PlayApi_OpenStreamEx(long port, unsigned long size, unsigned long mode, void *display, int arg, long user)
{
    (void)size;
    (void)mode;
    (void)display;
    (void)arg;
    (void)user;
    return port >= 0;
}

EXPORT int PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long type)
{
    (void)port;
    (void)data;
    (void)type;
    ++g_inputCalls;
    return length > 0;
}

EXPORT unsigned long PlayApi_GetVolume(long port)
{
    (void)port;
    return 70000;
}

EXPORT int PlayApi_RefreshPlay(long port)
{
    (void)port;
    return 256;
}

#endif
