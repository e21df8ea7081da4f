#pragma once
// Alarm subscriptions: one alarm channel per device; each alarm state goes to
// a sink (the manager's alarm queue, delivered on its routine thread).

#include <list>
#include <mutex>

class CDvrChannel;
class CDvrDevice;

class CAlarmDeal {
public:
    // (sink user, login handle, 44-byte state)
    using Sink = void (*)(void *user, long handle, const char *state);

    CAlarmDeal(Sink sink, void *user) : m_sink(sink), m_sinkUser(user) {}
    ~CAlarmDeal();
    CAlarmDeal(const CAlarmDeal &) = delete;
    CAlarmDeal &operator=(const CAlarmDeal &) = delete;

    // 0 (also when already subscribed), or -11200 when the subscription could
    // not be sent.
    int SetupAlarmChan(CDvrDevice *device);
    // 0, -10003 not subscribed, -11201 not closed.
    int CloseAlarmChan(CDvrDevice *device);
    void CloseChannelOfDevice(CDvrDevice *device) { CloseAlarmChan(device); }
    // Closes every subscription: 0, or -1 when one did not close.
    int Uninit();

    // The alarm channel's data callback.
    static int DeviceStateFunc(CDvrChannel *channel, unsigned char *data, int length, int *result, void *self);

private:
    struct Entry {
        CDvrDevice *device;
        CDvrChannel *channel;
    };
    static bool Close(CDvrChannel *channel);

    Sink m_sink;
    void *m_sinkUser;
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};
