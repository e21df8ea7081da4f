/*
 * A play plug-in for the talk tests: stream ports that keep what they are
 * fed, as a sound sink would, per port.
 */
#include <pthread.h>
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))
#define PORTS 128

/* This one mutex guards the four per-port arrays below. They start zeroed, so a port is closed and
   silent until the calls below change that. */
static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static int g_open[PORTS];
static int g_sound[PORTS];
/* The totals only grow: neither opening nor closing a port resets them, so a port used twice
   reports the sum of both uses. */
static unsigned long g_bytes[PORTS];
static unsigned long g_blocks[PORTS];

static int Valid(long port) { return port >= 0 && port < PORTS; }

EXPORT int PlayApi_OpenStream(long port, unsigned char *header, unsigned long length, unsigned long size)
{
    (void)header;
    (void)length;
    (void)size;
    if (!Valid(port))
        return 0;
    pthread_mutex_lock(&g_mutex);
    g_open[port] = 1;
    pthread_mutex_unlock(&g_mutex);
    return 1;
}

/* These four calls keep no state and only answer whether the port is in range. */
EXPORT int PlayApi_SetStreamOpenMode(long port, unsigned long mode) { (void)mode; return Valid(port); }
EXPORT int PlayApi_SetDisplayBuf(long port, unsigned long count) { (void)count; return Valid(port); }
EXPORT int PlayApi_StartPlay(long port, void *window) { (void)window; return Valid(port); }
EXPORT int PlayApi_StopPlay(long port) { return Valid(port); }

EXPORT int PlayApi_PlaySound(long port)
{
    if (!Valid(port))
        return 0;
    pthread_mutex_lock(&g_mutex);
    g_sound[port] = 1;
    pthread_mutex_unlock(&g_mutex);
    return 1;
}

/* Takes no port and clears the sound flag of every one, so a port needs PlayApi_PlaySound again
   before its data counts. */
EXPORT int PlayApi_StopSound(void)
{
    pthread_mutex_lock(&g_mutex);
    memset(g_sound, 0, sizeof g_sound);
    pthread_mutex_unlock(&g_mutex);
    return 1;
}

EXPORT int PlayApi_CloseStream(long port)
{
    if (!Valid(port))
        return 0;
    pthread_mutex_lock(&g_mutex);
    g_open[port] = 0;
    pthread_mutex_unlock(&g_mutex);
    return 1;
}

EXPORT int PlayApi_InputData(long port, unsigned char *data, unsigned long length, unsigned long type)
{
    (void)data;
    (void)type;
    int taken = 0;
    pthread_mutex_lock(&g_mutex);
    /* Valid must stay first: it keeps a port such as -1 or 128 from indexing the arrays. A block
       for a closed or silent port is refused with 0 and leaves the totals unchanged. */
    if (Valid(port) && g_open[port] && g_sound[port]) {
        g_bytes[port] += length;
        ++g_blocks[port];
        taken = 1;
    }
    pthread_mutex_unlock(&g_mutex);
    return taken;
}

/* For the tests: what a port was fed while open with sound on, and whether it is open. */
EXPORT unsigned long WdTest_PortBytes(long port)
{
    unsigned long bytes = 0;
    pthread_mutex_lock(&g_mutex);
    if (Valid(port))
        bytes = g_bytes[port];
    pthread_mutex_unlock(&g_mutex);
    return bytes;
}

EXPORT int WdTest_PortOpen(long port)
{
    int open = 0;
    pthread_mutex_lock(&g_mutex);
    if (Valid(port))
        open = g_open[port];
    pthread_mutex_unlock(&g_mutex);
    return open;
}
