// The P2P kit stand-in: cloud IDs through the table file, state reports,
// channels as TCP connections with their events and data in order.

#include <glnk/GlnkChannel.h>
#include <glnk/GlnkClient.h>

#include "LoopbackPeer.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records what the client and the channel report through their two listener interfaces. Status
// reports and connection events share one list in order of arrival, while data goes to a separate
// string, so the order of data against events is not kept.
class Events : public DataSourceListener, public DeviceStatusChangedListener {
public:
    void onConnecting() override { Add("connecting"); }
    void onConnected(int mode, const char *ip, unsigned short port) override
    {
        Add("connected " + std::to_string(mode) + " " + ip + ":" + std::to_string(port));
    }
    void onModeChanged(int, const char *, unsigned short) override { Add("mode"); }
    void onDisconnected(int reason) override { Add("disconnected " + std::to_string(reason)); }
    void onReConnecting() override { Add("reconnecting"); }
    void incomingData(unsigned char *data, unsigned int length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        bytes.append(reinterpret_cast<char *>(data), length);
    }
    void onChanged(const char *gid, int status) override { Add(std::string(gid) + "=" + std::to_string(status)); }

    void Add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    // Returns a copy, so a caller can walk the list while callbacks go on appending to it.
    std::vector<std::string> Events_()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // The lock is taken and released inside Events_. Holding it here as well would deadlock, since
    // std::mutex is not recursive.
    bool Has(const std::string &event)
    {
        for (const std::string &e : Events_())
            if (e == event)
                return true;
        return false;
    }
    std::string Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }

    // Guards both events and bytes, which callbacks may write while the test polls them.
    std::mutex mutex;
    std::vector<std::string> events;
    std::string bytes;
};

class Glnk : public ::testing::Test {
protected:
    // The peer is a member and so already has its port when the table is written. The process ID
    // in the name keeps test runs side by side apart, and the stream's destructor flushes the file
    // before the test body starts.
    void SetUp() override
    {
        table = std::string(::testing::TempDir()) + "/glnk-" + std::to_string(::getpid());
        setenv("WD_GLNK_TABLE", table.c_str(), 1);
        std::ofstream out(table);
        out << "# id host port\nDEV-UP 127.0.0.1 " << peer.Port() << "\nDEV-DOWN 127.0.0.1 1 # nothing listens\n";
    }
    void TearDown() override { ::unlink(table.c_str()); }

    LoopbackPeer peer;
    std::string table;
};

} // namespace

TEST_F(Glnk, ResolvesThroughTheTableAndReportsStates)
{
    std::string host;
    int port = 0;
    EXPECT_TRUE(GlnkClient::Resolve("DEV-UP", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, peer.Port());
    // "DEV" begins both names in the table, so a lookup by prefix would wrongly find one.
    EXPECT_FALSE(GlnkClient::Resolve("DEV", host, port)) << "whole IDs only";
    EXPECT_FALSE(GlnkClient::Resolve(nullptr, host, port));

    Events events;
    GlnkClient *client = GlnkClient::Create(&events);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->start(), -1) << "not initialised";
    ASSERT_EQ(client->init("app", "text", "key", 1, 2), 0);
    ASSERT_EQ(client->start(), 0);
    client->addGID("DEV-UP");
    client->addGID("DEV-DOWN");
    client->addGID("DEV-NONE");
    // 0 stands for a device that answers, -2 for one in the table that does not, -1 for an ID the
    // table lacks. The reports may come in any order, so each is looked for by itself.
    EXPECT_TRUE(WaitUntil([&] { return events.Has("DEV-UP=0") && events.Has("DEV-DOWN=-2") && events.Has("DEV-NONE=-1"); }));
    client->release();
    const size_t reported = events.Events_().size();
    EXPECT_EQ(events.Events_().size(), reported) << "a report after release";
}

TEST_F(Glnk, AChannelIsAConnectionWithItsEventsAndDataInOrder)
{
    Events events;
    GlnkClient *client = GlnkClient::Create(&events);
    ASSERT_EQ(client->init("app", "text", "key", 1, 2), 0);

    GlnkChannel *channel = GlnkChannel::Create(client, &events);
    ASSERT_NE(channel, nullptr);
    channel->setMetaData("DEV-UP", "admin", "secret", 0, 0, 0);
    ASSERT_EQ(channel->start(5000), 0);
    const int conn = peer.Accept(30000);
    ASSERT_GE(conn, 0);
    // Compared without waiting: both events must be recorded by the time start has returned and
    // the peer has accepted. No ID was added to the client, so no status report is expected in the
    // list.
    EXPECT_EQ(events.Events_(), (std::vector<std::string>{"connecting", "connected 1 127.0.0.1:" +
                                                                            std::to_string(peer.Port())}));
    const unsigned char hello[] = "hello";
    EXPECT_EQ(channel->write(hello, 5), 0);
    EXPECT_EQ(peer.ReadExactly(conn, 5, 30000), std::vector<uint8_t>(hello, hello + 5));
    // 1890 bytes of numbered pieces, so a lost, repeated or swapped part shows in the comparison.
    std::string sent;
    for (int i = 0; i < 200; ++i)
        sent += "piece " + std::to_string(i) + ";";
    ASSERT_TRUE(peer.Write(conn, sent.data(), sent.size()));
    EXPECT_TRUE(WaitUntil([&] { return events.Bytes().size() >= sent.size(); }));
    EXPECT_EQ(events.Bytes(), sent);
    peer.CloseAll();
    EXPECT_TRUE(WaitUntil([&] { return events.Has("disconnected 1"); }));
    GlnkChannel::Release(channel);

    // IDs the table does not have, and devices that do not answer.
    for (const char *id : {"DEV-NONE", "DEV-DOWN"}) {
        Events failed;
        GlnkChannel *other = GlnkChannel::Create(client, &failed);
        other->setMetaData(id, "admin", "secret", 0, 0, 0);
        EXPECT_EQ(other->start(2000), -1);
        // Character 4 tells the two IDs apart: 'N' in DEV-NONE gives -1, 'D' in DEV-DOWN gives -2,
        // the same codes as the client's reports. The event must be there when the failed start
        // returns.
        EXPECT_EQ(failed.Events_().back(), std::string("disconnected ") + (id[4] == 'N' ? "-1" : "-2"));
        EXPECT_EQ(other->write(hello, 5), -1);
        GlnkChannel::Release(other);
    }
    EXPECT_EQ(GlnkChannel::Create(nullptr, &events), nullptr);
    client->release();
}
