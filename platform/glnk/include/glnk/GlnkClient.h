#pragma once
// The P2P kit's client: started once per process, it keeps the state of the
// cloud IDs it was given and reports every change to a listener.
//
// Cloud IDs resolve through the table file that the environment variable
// WD_GLNK_TABLE names: one ID per line, "ID HOST PORT" ('#' starts a comment).
// The table is read at every lookup, so it may change while the kit runs.
//
// States reported: 0 the device answers at its address; -1 the ID is not in
// the table; -2 the device does not answer.

#include <memory>
#include <string>

class DeviceStatusChangedListener {
public:
    virtual ~DeviceStatusChangedListener() = default;
    // On the kit's own thread, whenever the state of an added ID changes (the
    // first state of an ID is always reported).
    virtual void onChanged(const char *gid, int status) = 0;
};

namespace glnk {
struct ClientState;
}

class GlnkClient {
public:
    // A client that reports to the listener; null when memory runs out.
    static GlnkClient *Create(DeviceStatusChangedListener *listener);
    ~GlnkClient();
    GlnkClient(const GlnkClient &) = delete;
    GlnkClient &operator=(const GlnkClient &) = delete;

    // (application name, text, access key, two numbers). 0, or -1 for a
    // null text.
    int init(const char *appName, const char *text, const char *key, int value1, int value2);
    // Starts the thread that checks the added IDs (every 2 s). 0, or -1 when
    // not initialised or the thread could not start.
    int start();
    // Adds an ID to check (again when it was there). 0, or -1 for null.
    int addGID(const char *gid);
    // Stops the thread; no listener call runs once it has returned (a call
    // from the listener itself returns at once). Frees the client.
    void release();

    // Where an ID leads: false when it is not in the table.
    static bool Resolve(const char *gid, std::string &host, int &port);

private:
    explicit GlnkClient(DeviceStatusChangedListener *listener);
    std::shared_ptr<glnk::ClientState> m_state;
};
