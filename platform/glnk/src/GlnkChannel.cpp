/*
 * Connects a device channel to the address its ID resolves to and translates between CvTCPClient's
 * callbacks and a DataSourceListener. start looks the stored ID up through GlnkClient::Resolve,
 * connects and reports the outcome on the calling thread. After that, ChannelState forwards
 * incoming data and disconnections, while write and stop go straight to the TCP client.
 */
#include <glnk/GlnkChannel.h>
#include <glnk/GlnkClient.h>

#include "GlnkCodes.h"

#include <conveyor/CvTCPClient.h>

#include <mutex>
#include <string>

namespace glnk {

constexpr int kDirectMode = 1;
constexpr int kClosed = 1;

// The connection and the listener it reports to.
struct ChannelState : ICvListener {
    DataSourceListener *listener = nullptr;
    std::mutex mutex; // guards the metadata
    std::string gid;
    std::string user;
    std::string password;
    // Declared last, so it is destroyed first, while the mutex and strings are still there.
    CvTCPClient tcp{this, 0};

    int onData(int, int, const char *data, int length, const char *) override
    {
        // The cast only fits the listener's non-const signature; the bytes are passed on without a
        // copy.
        listener->incomingData(reinterpret_cast<unsigned char *>(const_cast<char *>(data)),
                               static_cast<unsigned int>(length));
        return length;
    }
    int onDealData(int, int, char *, int) override { return 1; }
    int onSendDataAck(int, int, int) override { return 1; }
    int onConnect(int, int, const char *, int) override { return 1; }
    int onClose(int, int) override { return 1; }
    int onDisconnect(int, int) override
    {
        listener->onDisconnected(kClosed);
        return 1;
    }
    int onReconnect(int, int) override { return 1; }
};

} // namespace glnk

GlnkChannel *GlnkChannel::Create(GlnkClient *client, DataSourceListener *listener)
{
    if (!client || !listener)
        return nullptr;
    try {
        auto *channel = new GlnkChannel;
        channel->m_state = std::make_shared<glnk::ChannelState>();
        channel->m_state->listener = listener;
        return channel;
    } catch (...) {
        return nullptr;
    }
}

void GlnkChannel::Release(GlnkChannel *channel)
{
    delete channel;
}

// Closes the connection before m_state is let go.
GlnkChannel::~GlnkChannel()
{
    stop();
}

// Null texts are stored as empty, because a std::string cannot be assigned from null. The three
// numbers are ignored, and start reads only the ID.
void GlnkChannel::setMetaData(const char *gid, const char *user, const char *password, int, int, int)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->gid = gid ? gid : "";
    m_state->user = user ? user : "";
    m_state->password = password ? password : "";
}

int GlnkChannel::start(int connectWait_ms)
{
    std::string gid;
    {
        // The ID is copied and the lock dropped before any listener call, so a listener may call
        // setMetaData from onConnecting without deadlock.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        gid = m_state->gid;
    }
    DataSourceListener *listener = m_state->listener;
    listener->onConnecting();
    std::string host;
    int port = 0;
    if (!GlnkClient::Resolve(gid.c_str(), host, port)) {
        listener->onDisconnected(glnk::kUnknownId);
        return -1;
    }
    if (m_state->tcp.Connect(host.c_str(), port, connectWait_ms) < 0) {
        listener->onDisconnected(glnk::kNoAnswer);
        return -1;
    }
    listener->onConnected(glnk::kDirectMode, host.c_str(), static_cast<unsigned short>(port));
    return 0;
}

int GlnkChannel::stop()
{
    return m_state->tcp.Close();
}

int GlnkChannel::write(const unsigned char *data, int length)
{
    if (!data || length <= 0)
        return -1;
    auto buffer = KQ_LIB::CAutoBuffer::CreateBuffer(length, reinterpret_cast<const char *>(data));
    if (!buffer)
        return -1;
    // Send's byte count is turned into success or failure: 100 for a length of 100 gives 0,
    // anything else gives -1.
    return m_state->tcp.Send(0, buffer) == length ? 0 : -1;
}
