#pragma once
// One data channel of the P2P kit to a device: a TCP connection to the
// address the device's cloud ID resolves to, with a reader thread of its own
// that hands the received bytes over in order.

#include <memory>

class GlnkClient;

class DataSourceListener {
public:
    virtual ~DataSourceListener() = default;
    // One at a time: the connection's outcome on the thread that starts the
    // channel, received bytes and a later disconnection on its reader thread.
    virtual void onConnecting() = 0;
    // mode 1: direct TCP.
    virtual void onConnected(int mode, const char *ip, unsigned short port) = 0;
    virtual void onModeChanged(int mode, const char *ip, unsigned short port) = 0;
    // Before a connection: why it failed (-1 unknown ID, -2 no answer);
    // after one: 1 the device closed it, 2 it broke.
    virtual void onDisconnected(int reason) = 0;
    virtual void onReConnecting() = 0;
    virtual void incomingData(unsigned char *data, unsigned int length) = 0;
};

namespace glnk {
struct ChannelState;
}

class GlnkChannel {
public:
    // Null without a client or a listener.
    static GlnkChannel *Create(GlnkClient *client, DataSourceListener *listener);
    // Stops the channel and frees it.
    static void Release(GlnkChannel *channel);
    GlnkChannel(const GlnkChannel &) = delete;
    GlnkChannel &operator=(const GlnkChannel &) = delete;

    // (cloud ID, channel user, channel password, three numbers) for start.
    void setMetaData(const char *gid, const char *user, const char *password, int value1, int value2,
                     int value3);
    // Connects within connectWait_ms and reports the outcome (onConnecting,
    // then onConnected or onDisconnected) before it returns. 0 when
    // connected, -1 otherwise.
    int start(int connectWait_ms = 5000);
    // Closes the connection; no listener call runs once it has returned (one
    // from the listener itself is the last).
    int stop();
    // Writes all bytes (within 10 s). 0 on success, -1 otherwise.
    int write(const unsigned char *data, int length);

private:
    GlnkChannel() = default;
    ~GlnkChannel();
    std::shared_ptr<glnk::ChannelState> m_state;
};
