// The remote configuration window for "dvr1" at the simulator, through the
// real host, logic and plug-in: a test-only page on the record schedule code
// fetches, saves and saves to all channels, checked through a second login;
// the operator's messages; the motion code's selector length; and an operator
// without the device-management right reaching nothing.

#include "LiveWindow.h"
#include "SubRemoteCfg.h"

#include "ConfElasticWnd.h"
#include "ConfigureBase.h"
#include "ConfigureWidget.h"
#include "LeftCenterBase.h"
#include "LinkCore.h"
#include "ModalSeam.h"
#include "QonToolButton.h"
#include "../../../libs/configure/frame/TipsDlg.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace apptest;

namespace remote_config_sim_test {

// The record schedule: one 1,360-byte entry per channel, 64 entries, carried
// as id 23 of the device by the plug-in in both directions.
constexpr int kScheduleCode = 101;
constexpr unsigned long kScheduleId = 23;
// Its sub-type on the wire, which the simulator's refusals name.
constexpr const char *kScheduleSub = "3";
constexpr size_t kScheduleEntry = 1360;
constexpr size_t kScheduleEntries = 64;
constexpr size_t kScheduleValueAt = 4;

int32_t EntryValue(const unsigned char *entry)
{
    int32_t value = 0;
    std::memcpy(&value, entry + kScheduleValueAt, sizeof value);
    return value;
}

void SetEntryValue(unsigned char *entry, int32_t value)
{
    std::memcpy(entry + kScheduleValueAt, &value, sizeof value);
}

// A page of the library's kind: a spin box bound to one number of the
// selected channel's entry; the all-channels entry edits channel 0's and
// copies it to every channel on save.
class SchedulePage : public wdconf::CConfigureBase
{
public:
    SchedulePage(QWidget *window, int) : CConfigureBase(window), m_record(kScheduleEntry * kScheduleEntries)
    {
        m_nCmd = kScheduleCode;
        m_pParam = m_record.data();
        m_spin = new QSpinBox(this);
        m_spin->setRange(INT_MIN, INT_MAX);
        verticalLayout->addWidget(m_spin);
        Bind(0);
    }
    void Select(int channel)
    {
        m_nSelChannel = channel;
        Bind(IsChannelAll() ? 0 : channel);
        SetParamToWnd();
    }
    bool SetWndToParam() override
    {
        const bool done = CConfigureBase::SetWndToParam();
        if (IsChannelAll())
            for (size_t c = 1; c < kScheduleEntries; ++c)
                std::memcpy(m_record.data() + c * kScheduleEntry, m_record.data(), kScheduleEntry);
        return done;
    }
    QSpinBox *Spin() const { return m_spin; }

private:
    void Bind(int entry)
    {
        AddCtrXType(reinterpret_cast<long>(m_spin), wdconf::XC_SPINBOX,
                    m_record.data() + kScheduleEntry * size_t(entry) + kScheduleValueAt, wdconf::XT_INT32, nullptr, 0);
    }

    std::vector<unsigned char> m_record;
    QSpinBox *m_spin;
};

wdconf::CConfigureBase *MakeSchedulePage(QWidget *window, int code)
{
    return new SchedulePage(window, code);
}

// The library's message boxes, answered with OK.
class LibraryBoxes : public wdconf::IConfModalRunner
{
public:
    LibraryBoxes() { wdconf::SetConfModalRunner(this); }
    ~LibraryBoxes() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        texts << static_cast<wdconf::TipsDlg &>(dialog).TextLabel()->text();
        return QDialog::Accepted;
    }
    QStringList texts;
};

// A second login to the simulator through libLinkCore, which the plug-in
// has started in this process.
class SecondLogin
{
public:
    explicit SecondLogin(uint16_t port)
    {
        void *lib = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        m_login = reinterpret_cast<decltype(m_login)>(dlsym(lib, "NET_SDK_Login"));
        m_logout = reinterpret_cast<decltype(m_logout)>(dlsym(lib, "NET_SDK_Logout"));
        m_get = reinterpret_cast<decltype(m_get)>(dlsym(lib, "NET_SDK_GetDevConfig"));
        m_set = reinterpret_cast<decltype(m_set)>(dlsym(lib, "NET_SDK_SetDevConfig"));
        if (!m_login || !m_logout || !m_get || !m_set)
            return;
        NET_SDK_DEVICEINFO info{};
        int error = 0;
        m_handle = m_login("127.0.0.1", port, DevSimProcess::kDefaultUser, DevSimProcess::kDefaultPassword, &info, 0,
                           &error, 10000, 1);
    }
    ~SecondLogin()
    {
        if (m_handle > 0)
            m_logout(m_handle);
    }
    bool Ok() const { return m_handle > 0; }
    std::vector<unsigned char> Entry(int channel)
    {
        std::vector<unsigned char> entry(kScheduleEntry);
        unsigned long got = 0;
        const int result = m_get(m_handle, kScheduleId, channel, reinterpret_cast<char *>(entry.data()),
                                 static_cast<unsigned long>(entry.size()), &got, 10000);
        EXPECT_GT(result, 0) << "channel " << channel;
        return entry;
    }
    bool SetEntry(int channel, std::vector<unsigned char> entry)
    {
        return m_set(m_handle, kScheduleId, channel, reinterpret_cast<char *>(entry.data()),
                     static_cast<unsigned long>(entry.size()), 10000) > 0;
    }

private:
    long m_handle = 0;
    long (*m_login)(const char *, int, const char *, const char *, NET_SDK_DEVICEINFO *, int, int *, int, int) = nullptr;
    int (*m_logout)(long) = nullptr;
    int (*m_get)(long, unsigned long, int, char *, unsigned long, unsigned long *, int) = nullptr;
    int (*m_set)(long, unsigned long, int, char *, unsigned long, int) = nullptr;
};

class RemoteConfigSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        simArgs = {"--device", "dvr1", "--channels", "4", "--control", "stdin"};
    }
    void TearDown() override
    {
        if (m_creatorSet)
            wdconf::ConfigureWidget::SetPageCreatorForTest(kScheduleCode, m_creator);
        LiveWindow::TearDown();
    }

    QTreeWidgetItem *DeviceRow() const
    {
        QTreeWidgetItem *channel = ChannelItem(0);
        return channel ? channel->parent() : nullptr;
    }
    void OpenRemoteConfig()
    {
        const QModelIndex index = Tree()->ViewIndex(DeviceRow());
        ASSERT_TRUE(index.isValid());
        CMyFilterTreeView *view = Tree()->View();
        view->scrollTo(index);
        ui::Seams().menuChoices.push_back(ui::TestText(QStringLiteral("Dev.RemoteConfig")));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualRect(index).center());
        ASSERT_TRUE(ui::Seams().menuChoices.empty());
        ASSERT_NE(window->SubRemoteCfg(), nullptr);
        auto *configure = window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"));
        ASSERT_NE(configure, nullptr);
        ASSERT_TRUE(WaitFor([&] { return configure->isVisible(); }, 60000));
    }
    // The record group's schedule button, pressed: the factory builds the page.
    SchedulePage *OpenSchedulePage()
    {
        m_creator = wdconf::ConfigureWidget::SetPageCreatorForTest(kScheduleCode, &MakeSchedulePage);
        m_creatorSet = true;
        wdconf::ConfigureWidget *frame = wdconf::g_configWidget;
        if (!frame || !frame->Group(wdconf::CConfElasticWnd::ElasticRecord))
            return nullptr;
        QTest::mousePress(frame->Group(wdconf::CConfElasticWnd::ElasticRecord)->titleWidget(), Qt::LeftButton);
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(kScheduleCode);
        if (!button)
            return nullptr;
        button->click();
        return dynamic_cast<SchedulePage *>(frame->Page(kScheduleCode));
    }
    // Configuration reads (1042) and writes (1040) that reached the
    // simulator since line `from` of its trace.
    std::vector<std::string> ConfigFrames(size_t from) const
    {
        std::vector<std::string> frames;
        const std::vector<std::string> lines = sim.TraceLines();
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].rfind("RX", 0) != 0)
                continue;
            const std::string cmd = DevSimProcess::TraceField(lines[i], "cmd");
            if (cmd == "1040" || cmd == "1042")
                frames.push_back(cmd);
        }
        return frames;
    }

    wdconf::ConfPageCreator m_creator = nullptr;
    bool m_creatorSet = false;
};

TEST_F(RemoteConfigSim, ATestPageFetchesSavesAndSavesAllChannelsWithItsMessages)
{
    Open();
    if (HasFatalFailure())
        return;
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    // Channel 2's entry carries a number of its own; the rest stays as read.
    std::vector<unsigned char> seeded = second.Entry(2);
    SetEntryValue(seeded.data(), 4242);
    ASSERT_TRUE(second.SetEntry(2, seeded));
    const int32_t channel3 = EntryValue(second.Entry(3).data());

    LibraryBoxes boxes;
    OpenRemoteConfig();
    if (HasFatalFailure())
        return;
    SchedulePage *page = OpenSchedulePage();
    ASSERT_NE(page, nullptr);
    // The factory's fetch read every channel.
    EXPECT_TRUE(page->IsLoaded());
    EXPECT_EQ(page->ChannelCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(page->ChannelLoaded()[c], 1) << c;
    page->Select(2);
    EXPECT_EQ(page->Spin()->value(), 4242);

    // One channel saved: only its entry changes at the device.
    page->Spin()->setValue(777);
    page->slot_SetDevConfig();
    EXPECT_EQ(EntryValue(second.Entry(2).data()), 777);
    EXPECT_EQ(EntryValue(second.Entry(3).data()), channel3);

    // A fresh read of the one channel shows what the device holds.
    ASSERT_TRUE(second.SetEntry(2, [&] {
        std::vector<unsigned char> e = second.Entry(2);
        SetEntryValue(e.data(), 31337);
        return e;
    }()));
    page->slot_GetDevConfig();
    EXPECT_EQ(page->Spin()->value(), 31337);

    // All channels: every entry takes the value.
    page->Select(page->ChannelCount());
    page->Spin()->setValue(555);
    page->slot_SetDevConfig();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(EntryValue(second.Entry(c).data()), 555) << c;

    // Refused writes and reads: the operator is told, the device keeps its record.
    ASSERT_TRUE(sim.Command(std::string("dvr1 refuse 1040 ") + kScheduleSub));
    page->Spin()->setValue(1);
    page->slot_SetDevConfig();
    ASSERT_TRUE(sim.Command(std::string("dvr1 lift 1040 ") + kScheduleSub));
    ASSERT_TRUE(sim.Command(std::string("dvr1 refuse 1042 ") + kScheduleSub));
    page->slot_GetDevConfig();
    ASSERT_TRUE(sim.Command("dvr1 lift all"));
    EXPECT_EQ(EntryValue(second.Entry(0).data()), 555);
    EXPECT_EQ(boxes.texts, (QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess")),
                                        ui::TestText(QStringLiteral("Error.SaveSuccess")),
                                        ui::TestText(QStringLiteral("Error.SetConfigFail")),
                                        ui::TestText(QStringLiteral("Config.tip.Get param error!"))}));
}

// The motion code's length goes on as 0: the plug-in takes it as the
// selector of the first detection set (sub-type 4 of the configuration read;
// the second set is 5), as the simulator's refusals show.
TEST_F(RemoteConfigSim, MotionCodeReachesThePluginWithLengthZero)
{
    Open();
    if (HasFatalFailure())
        return;
    OpenRemoteConfig();
    if (HasFatalFailure())
        return;
    const CSubRemoteCfg::RecordRow *row = CSubRemoteCfg::FindRecordRow(62, 1);
    ASSERT_NE(row, nullptr);
    std::vector<unsigned char> record(row->outBytes, 0xEE);
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 5"));
    const size_t from = sim.TraceLines().size();
    EXPECT_EQ(window->SubRemoteCfg()->GetParamConfigure(62, 1, nullptr, record.data(), 0), 0);
    EXPECT_FALSE(ConfigFrames(from).empty());
    int32_t channel = -1, set = -1;
    std::memcpy(&channel, record.data(), sizeof channel);
    std::memcpy(&set, record.data() + 8, sizeof set);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(set, 0);

    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 4"));
    EXPECT_EQ(window->SubRemoteCfg()->GetParamConfigure(62, 1, nullptr, record.data(), 0), -1);
}

// An operator without the device-management right: the host's callbacks
// refuse every code, and no configuration frame reaches the device.
TEST_F(RemoteConfigSim, WithoutTheDeviceRightNothingReachesTheSimulator)
{
    const QString password = QStringLiteral("Viewer-pass-1");
    loginUser = QStringLiteral("viewer");
    loginPassword = password;
    beforeLogin = [password] {
        ASSERT_TRUE(AddOperator(QStringLiteral("viewer"), (1 << RIGHT_PLAYBACK) | (1 << RIGHT_PTZ_CTRL), password));
        const QDir users(CAppPaths::UserDir());
        ASSERT_TRUE(QFile::copy(users.filePath(QStringLiteral("admin/data.xml")),
                                users.filePath(QStringLiteral("viewer/data.xml"))));
    };
    Open();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE));
    const size_t from = sim.TraceLines().size();
    CSubRemoteCfg host(window.get());
    host.SetCurDevID(static_cast<unsigned long>(devId));
    std::vector<unsigned char> record(192);
    EXPECT_EQ(host.GetParamConfigure(47, -1, nullptr, record.data(), 0), -1);
    EXPECT_EQ(host.SetParamConfigure(47, -1, record.data(), 0), -1);
    EXPECT_EQ(host.GetParamConfigure(0, -1, nullptr, record.data(), 0), -1);
    // A request the host let through would have waited for the device's
    // answer, so its frame would be in the trace by now.
    EXPECT_TRUE(ConfigFrames(from).empty());
}

} // namespace remote_config_sim_test
