// A save after a read the device refused: over every page that saves, the
// device refuses the page's read at the simulator, the operator presses
// Save, and the page names the entry it could not read, sends nothing of it
// and does not call the save a success: the device's records stay byte for
// byte as they were. A page of two records still sends the one it read, as
// it read it, and says which went and which did not. The pages run on the
// configuration window over the real plug-in (or the camera records plug-in
// for the camera pages); the records are seeded and read back through a
// second login of libLinkCore.
#include "CameraRecordsPlugin.h"
#include "CaseNames.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "LinkCoreLogin.h"
#include "UserManager.h"
#include "UserManagerInfo.h"
#include "camera/SVACCfgWidget.h"

#include "Configure.h"
#include "KqDevice.h"
#include "ui_UserManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wdconf {
namespace {

constexpr int kRefusalChannels = 4;
constexpr int kRefusalDigital = 2;

// The device facts the program's host answers code 0 with.
QByteArray RefusalSummary()
{
    return ConfSummary({{ConfFact::Channels, kRefusalChannels},
                        {ConfFact::AlarmInputs, 4},
                        {ConfFact::AlarmOutputs, 2},
                        {ConfFact::DigitalChannels, kRefusalDigital}});
}

// A libLinkCore configuration record at the device: its id and size.
struct RawRecord {
    unsigned long id;
    unsigned long bytes;
    bool seeded; // written with a pattern first, so a zero-filled save shows
};

// Seeds a record with a pattern, so that a zero-filled save shows.
void SeedRecord(LinkCoreLogin &raw, const RawRecord &r)
{
    const QByteArray pattern = ConfTextPattern(static_cast<int>(r.bytes), r.id);
    ASSERT_TRUE(raw.Write(r.id, -1, std::vector<unsigned char>(pattern.begin(), pattern.end())))
        << "id " << r.id;
}

struct RefusalCase {
    const char *name;
    int button;                       // the navigation code the factory builds the page for
    std::vector<std::string> refuse;  // control lines after the device name
    std::vector<RawRecord> records;   // what must stay as it was
    QString entry;                    // what the message names
    bool readFirst = false;           // opened with its read, then refreshed with the read refused
    std::function<void(QWidget &, ConfModalScript &)> save = {}; // default: the page's Save button
    std::vector<unsigned> sent = {}; // sub-types still written: records whose read succeeded
    const char *told = nullptr;       // a save that sent part: its message, in place of the entry's
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

void PressSave(QWidget &page, ConfModalScript &)
{
    auto *save = page.findChild<QAbstractButton *>(QStringLiteral("m_btnSave"));
    ASSERT_NE(save, nullptr);
    save->click();
}

// The users page: a change built from the list that the last refresh
// could not read.
void AddUserFromAStaleList(QWidget &page, ConfModalScript &modal)
{
    modal.script = [](QDialog &d) {
        auto *group = d.findChild<QComboBox *>(QStringLiteral("m_cmbGroup"));
        group->setCurrentIndex(group->findText(QStringLiteral("user")));
        d.findChild<QLineEdit *>(QStringLiteral("m_leUserName"))->setText(QStringLiteral("late"));
        d.findChild<QLineEdit *>(QStringLiteral("m_lePwd"))->setText(QStringLiteral("pw1"));
        d.findChild<QLineEdit *>(QStringLiteral("m_leConfirm"))->setText(QStringLiteral("pw1"));
        d.findChild<QPushButton *>(QStringLiteral("m_btnOk"))->click();
    };
    static_cast<UserManager &>(page).Form().m_btnAddUser->click();
    modal.script = nullptr;
}

class RefusedReadSim : public kqtest::KqDeviceTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start({"--channels", std::to_string(kRefusalChannels), "--alarm-in", "4", "--alarm-out",
                                       "2", "--digital", std::to_string(kRefusalDigital)},
                                      {"--control", "stdin"}));
        device.login = login;
        device.summary = RefusalSummary();
        raw = std::make_unique<LinkCoreLogin>(WD_LINKCORE_LIB, sim.Port("dvr1"));
        ASSERT_TRUE(raw->Ok());
        Configure_Refresh();
        ASSERT_NE(g_configWidget, nullptr);
    }
    void TearDown() override
    {
        raw.reset();
        KqDeviceTest::TearDown();
    }
    void Control(const std::string &line)
    {
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 " + line));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << line;
    }
    int Writes() const { return kqtest::CountTrace(sim, "RX", "cmd=1040 "); }
    int WritesOf(unsigned sub) const
    {
        return kqtest::CountTrace(sim, "CONFIG", " cmd=1040 sub=" + std::to_string(sub) + " ");
    }

    ConfPluginHost device{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
    std::unique_ptr<LinkCoreLogin> raw;
    ConfTestWindow window{QSize(900, 700)};
    ConfModalScript modal;
};

TEST_P(RefusedReadSim, SaveNamesTheEntryAndSendsNothingOfIt)
{
    const RefusalCase &c = GetParam();
    for (const RawRecord &r : c.records)
        if (r.seeded)
            SeedRecord(*raw, r);
    std::vector<std::vector<unsigned char>> before;
    for (const RawRecord &r : c.records)
        before.push_back(raw->Read(r.id, -1, r.bytes));

    if (!c.readFirst)
        for (const std::string &line : c.refuse)
            Control(line);
    g_configWidget->slot_CfgBtnClicked(c.button);
    auto *page = qobject_cast<QWidget *>(g_configWidget->ShownPage());
    ASSERT_NE(page, nullptr);
    if (c.readFirst) {
        for (const std::string &line : c.refuse)
            Control(line);
        auto *refresh = page->findChild<QAbstractButton *>(QStringLiteral("m_btnRefresh"));
        ASSERT_NE(refresh, nullptr);
        refresh->click();
    }
    EXPECT_TRUE(modal.messages.contains(QStringLiteral("Config.tip.Get param error!")))
        << modal.messages.join(QLatin1Char('|')).toStdString();

    const int writes = Writes();
    std::vector<int> sentBefore;
    for (unsigned sub : c.sent)
        sentBefore.push_back(WritesOf(sub));
    modal.messages.clear();
    (c.save ? c.save : PressSave)(*page, modal);
    const QString told = c.told ? QLatin1String(c.told) : ConfNotReadText(c.entry);
    EXPECT_TRUE(modal.messages.contains(told)) << modal.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(modal.messages.contains(QStringLiteral("Error.SaveSuccess")));

    Control("lift all");
    for (size_t i = 0; i < c.records.size(); ++i)
        EXPECT_TRUE(raw->Read(c.records[i].id, -1, c.records[i].bytes) == before[i])
            << "id " << c.records[i].id << " changed";
    // A write sent would be in the trace before the read that follows it.
    EXPECT_EQ(Writes(), writes + static_cast<int>(c.sent.size()));
    for (size_t i = 0; i < c.sent.size(); ++i)
        EXPECT_EQ(WritesOf(c.sent[i]), sentBefore[i] + 1) << "sub-type " << c.sent[i];
}

const RefusalCase kRefusalCases[] = {
    {"alarm input", 61, {"refuse 1042 7"}, {{27, 49920, true}}, QStringLiteral("AlarmChannel1")},
    {"motion", 62, {"refuse 1042 4"}, {{24, 54016, true}}, QStringLiteral("Channel1")},
    {"record schedule", 101, {"refuse 1042 3"}, {{23, 87040, true}}, QStringLiteral("Channel1")},
    {"network", 41, {"refuse 1042 15"}, {{20, 144, false}}, QStringLiteral("Config.NetWorkCfg")},
    {"channel names and OSD", 42, {"refuse 1042 1"}, {{30, 11136, true}, {31, 2048, false}},
     QStringLiteral("Channel1")},
    {"encode", 50, {"refuse 1042 0"}, {{19, 12672, true}}, QStringLiteral("Config.EncodeCfg")},
    {"PTZ", 43, {"refuse 1042 25"}, {{21, 1920, true}, {83, 1920, true}}, QStringLiteral("Channel1")},
    {"PTZ with its RS-485 record refused", 43, {"refuse 1042 60"}, {{21, 1920, true}, {83, 1920, true}},
     QStringLiteral("Config.Ptz.RS485"), false, nullptr, {25}, "Config.Ptz.PTZ saved, serial port not read"},
    {"network decode", 49, {"refuse 1042 72"}, {{79, 73472, true}}, QStringLiteral("Channel3")},
    {"network services", 48, {"refuse 1360 0"}, {{36, 516, true}, {65, 16, true}, {73, 412, true}},
     QStringLiteral("Config.NetService")},
    {"device users", 130, {"refuse-user 1472 1"}, {{1, 466228, false}}, QStringLiteral("ToolUser.UserManager"), true,
     &AddUserFromAStaleList},
    {"record schedule, refreshed", 101, {"refuse 1042 3"}, {{23, 87040, true}}, QStringLiteral("Channel1"), true},
};

INSTANTIATE_TEST_SUITE_P(Pages, RefusedReadSim, ::testing::ValuesIn(kRefusalCases),
                         CaseNameOf<RefusalCase>);

// The camera pages keep their records in the camera records plug-in: it
// refuses their reads, and what it stores must stay as it was.
class RefusedCameraRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", std::to_string(kRefusalChannels)})) << sim.LastError();
        ASSERT_TRUE(plugin.Ok());
        ASSERT_TRUE(plugin.InitSDK(7));
        ASSERT_TRUE(plugin.Login("127.0.0.1", sim.Port("dvr1")));
        host.login = plugin.LoginHandle();
        host.summary = ConfBytes(plugin.HostSummary());
        Configure_Refresh();
        ASSERT_NE(g_configWidget, nullptr);
    }
    void TearDown() override
    {
        plugin.Logout();
        plugin.UnInitSDK();
    }
    DevSimProcess sim;
    camtest::CameraRecordsPlugin plugin;
    ConfPluginHost host{plugin.GetDevConfig, plugin.SetDevConfig};
    ConfTestWindow window{QSize(900, 700)};
    ConfModalScript modal;
};

TEST_F(RefusedCameraRead, SaveNamesTheEntryAndSendsNothing)
{
    plugin.Preload(110, 1, camtest::CameraAbility(camtest::Type5CameraAbility()));
    const std::vector<unsigned char> image(camtest::kCameraImageBytes, 0x5A);
    const std::vector<unsigned char> svac(camtest::kSvacRecordBytes, 0x3C);
    plugin.Preload(10, -1, image);
    plugin.Preload(6, 0, svac);
    plugin.Refuse(10, false);
    plugin.Refuse(6, false);

    // The camera image page, as the factory builds it for code 10.
    g_configWidget->slot_CfgBtnClicked(10);
    QWidget *camera = g_configWidget->ShownPage();
    ASSERT_NE(camera, nullptr);
    modal.messages.clear();
    PressSave(*camera, modal);
    EXPECT_EQ(modal.messages, QStringList{ConfNotReadText(QStringLiteral("Config.VideoCaptureCfg"))});

    // The SVAC page of channel 1, built on the window as no entry builds it.
    auto *page = new CSVACCfgWidget(g_configWidget, 6);
    page->slot_GetDevConfig();
    modal.messages.clear();
    PressSave(*page, modal);
    EXPECT_EQ(modal.messages, QStringList{ConfNotReadText(QStringLiteral("Channel1"))});

    EXPECT_EQ(plugin.Served(10, -1, true), 0);
    EXPECT_EQ(plugin.Served(6, 0, true), 0);
    EXPECT_EQ(plugin.Stored(10, -1), image);
    EXPECT_EQ(plugin.Stored(6, 0), svac);
}

} // namespace
} // namespace wdconf
