/*
 * A play plug-in for the play-parameter tests: stream ports that open and
 * play, and that read the records of PlayApi_SetParam as a plug-in does:
 * kind 10 a 16-byte record, kind 11 a 1,040-byte block. It keeps the last
 * record of each kind and answers what the test asks.
 */
#include <pthread.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))
#define PORTS 128
#define SHOW_TYPE_BYTES 16
#define SVAC_TEXT_BYTES 1040

static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static unsigned char g_showType[SHOW_TYPE_BYTES];
static unsigned char g_svacText[SVAC_TEXT_BYTES];
static int g_calls[2];
static int g_answer = 1;

static int Valid(long port) { return port >= 0 && port < PORTS; }

EXPORT int PlayApi_OpenStreamEx(long port, unsigned long size, unsigned long mode, void *display, int arg5,
                                long user)
{
    (void)size;
    (void)mode;
    (void)display;
    (void)arg5;
    (void)user;
    return Valid(port);
}

EXPORT int PlayApi_StartPlay(long port, void *window) { (void)window; return Valid(port); }
EXPORT int PlayApi_StopPlay(long port) { return Valid(port); }
EXPORT int PlayApi_CloseStream(long port) { return Valid(port); }

EXPORT int PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long type)
{
    (void)data;
    (void)length;
    (void)type;
    return Valid(port);
}

EXPORT int PlayApi_SetParam(long port, long kind, void *data)
{
    if (!Valid(port) || !data || (kind != 10 && kind != 11))
        return 0;
    pthread_mutex_lock(&g_mutex);
    if (kind == 10)
        memcpy(g_showType, data, SHOW_TYPE_BYTES);
    else
        memcpy(g_svacText, data, SVAC_TEXT_BYTES);
    ++g_calls[kind - 10];
    const int answer = g_answer;
    pthread_mutex_unlock(&g_mutex);
    return answer;
}

/* For the tests: what SetParam answers, and the last record of a kind with
 * the number of calls for it. */
EXPORT void WdTest_SetParamAnswer(int answer)
{
    pthread_mutex_lock(&g_mutex);
    g_answer = answer;
    pthread_mutex_unlock(&g_mutex);
}

EXPORT int WdTest_LastParam(long kind, unsigned char *out, unsigned long size)
{
    if (kind != 10 && kind != 11)
        return -1;
    pthread_mutex_lock(&g_mutex);
    const unsigned long have = kind == 10 ? SHOW_TYPE_BYTES : SVAC_TEXT_BYTES;
    memcpy(out, kind == 10 ? g_showType : g_svacText, size < have ? size : have);
    const int calls = g_calls[kind - 10];
    pthread_mutex_unlock(&g_mutex);
    return calls;
}
