// The alarm, system, storage, device users and network services pages of the
// remote configuration window against the device simulator, opened as an
// operator opens them: the tree's remote-configuration entry, the page's
// group, the page's button.
// Records are seeded and read back through a second login of the device
// plug-in the program loaded, so what is checked is what the simulator holds.
#include "LiveWindow.h"

#include "AppPaths.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include <KQSDK.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QFile>
#include <QToolButton>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace apptest;

namespace remote_cfg_sim {

// Record layouts of codes 61 and 62 as the pages and the plug-in share them.
constexpr int kAlarmRecordBytes = 43784;
constexpr int kAlarmEntryBytes = 1368;
constexpr int kAlarmFirstEntry = 8;
constexpr int kMotionRecordBytes = 285712;
constexpr int kMotionEntryBytes = 2976;
constexpr int kMotionFirstEntry = 16;
constexpr int kMotionSetBytes = 32 * kMotionEntryBytes;
constexpr int kMotionLinkage = 2792;
constexpr int kAlarmLinkage = 1184;
// The weekly schedule within an entry: seven days of six 28-byte sections
// {u8 enable, 3 spare bytes, i32 begin h, m, s, end h, m, s}.
constexpr int kAlarmWeek = 8;
constexpr int kMotionWeek = 1616;
constexpr int kSectionBytes = 28;
constexpr int kDaySections = 6;
// Within the linkage block.
constexpr int kPrompt = 0, kMail = 1, kOutAny = 2, kOut = 3, kOutDelay = 40, kRecAny = 48, kRec = 49, kRecDelay = 88;

// The plug-in's calls the second login makes, of their exact types.
using SecondLoginFn = decltype(&KQRv_LoginDevice);
using SecondLogoutFn = decltype(&KQRv_Logout);
using SecondGetFn = decltype(&KQRv_GetDevConfig);
using SecondSetFn = decltype(&KQRv_SetDevConfig);

// A second login of the plug-in the program loaded, beside the logic's own.
class SecondLogin
{
public:
    explicit SecondLogin(uint16_t port, const char *user = DevSimProcess::kDefaultUser,
                         const char *password = DevSimProcess::kDefaultPassword)
    {
        const QByteArray path = (CAppPaths::SdkDir() + QStringLiteral("/libKQSDK.so")).toLocal8Bit();
        m_lib = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!m_lib)
            return;
        m_login = Fn<SecondLoginFn>("KQRv_LoginDevice");
        m_logout = Fn<SecondLogoutFn>("KQRv_Logout");
        m_get = Fn<SecondGetFn>("KQRv_GetDevConfig");
        m_set = Fn<SecondSetFn>("KQRv_SetDevConfig");
        if (!m_login || !m_logout || !m_get || !m_set)
            return;
        _Out_DevInfo info{};
        m_handle = m_login("127.0.0.1", port, user, password, &info, 0);
    }
    ~SecondLogin()
    {
        if (m_handle)
            m_logout(m_handle);
        if (m_lib)
            dlclose(m_lib);
    }
    bool Ok() const { return m_handle != 0; }
    // size: the record's size; selector: the variant (code 62's set).
    bool Get(int code, std::vector<unsigned char> &record, uint64_t selector = 0)
    {
        return m_get(m_handle, code, -1, nullptr, record.data(), 0, selector, false);
    }
    bool Set(int code, std::vector<unsigned char> &record, uint64_t selector = 0)
    {
        return m_set(m_handle, code, -1, record.data(), selector, false);
    }

private:
    template <typename F>
    F Fn(const char *name)
    {
        return reinterpret_cast<F>(dlsym(m_lib, name));
    }

    void *m_lib = nullptr;
    int64_t m_handle = 0;
    SecondLoginFn m_login = nullptr;
    SecondLogoutFn m_logout = nullptr;
    SecondGetFn m_get = nullptr;
    SecondSetFn m_set = nullptr;
};

// Answers the configuration library's message boxes with OK and keeps
// their texts; its dialogs run their own modal loops.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The division dialog is the test's to fill in.
            const QLatin1String className(box->metaObject()->className());
            if (className.endsWith(QLatin1String("PartitionDlg"))) {
                if (division)
                    std::exchange(division, nullptr)(box);
                return;
            }
            // So are the dialogs of the steps: the next step runs once its
            // dialog is the one in front; a later step's dialog waits.
            for (size_t k = 0; k < steps.size(); ++k) {
                if (!className.endsWith(QLatin1String(steps[k].first)))
                    continue;
                if (k == 0) {
                    const auto step = steps.front().second;
                    steps.erase(steps.begin());
                    step(box);
                }
                return;
            }
            QStringList shown;
            for (QLabel *label : box->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    shown << label->text();
            texts << shown.join(QLatin1Char('|'));
            const bool ok = answers.empty() || answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (ok)
                box->accept();
            else
                box->reject();
        });
        m_timer.start();
    }
    bool Saw(const char *key) const
    {
        for (const QString &text : texts)
            if (text.contains(QLatin1String(key)) || text.contains(ui::TestText(QLatin1String(key))))
                return true;
        return false;
    }
    QStringList texts;
    std::vector<bool> answers; // the next boxes' answers (true OK); then OK
    std::function<void(QDialog *)> division; // fills in the next division dialog
    // Steps for the dialogs the test fills in, each with the class name its
    // dialog ends with; a step clicks through queued calls, so that a dialog
    // it opens runs in the event loop, not inside this timer.
    std::vector<std::pair<const char *, std::function<void(QDialog *)>>> steps;

private:
    QTimer m_timer;
};

class RemoteCfgSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "8", "--alarm-in", "4", "--alarm-out", "2", "--control", "stdin"};
        ArrangeAndOpen();
    }

    // The device's row while its channels are in the tree.
    QTreeWidgetItem *DeviceItem() const
    {
        QTreeWidgetItem *channel = ChannelItem(0);
        return channel ? channel->parent() : nullptr;
    }

    static bool IsText(const QString &shown, const char *key)
    {
        return shown == QLatin1String(key) || shown == ui::TestText(QLatin1String(key));
    }

    // Opens the remote configuration of "dvr1" from the tree, then the page
    // of the button with that text key in the group with that title key.
    QWidget *OpenPage(const char *buttonKey, const char *pageName, const char *groupKey = "Config.AlarmCfg")
    {
        QTreeWidgetItem *device = DeviceItem();
        EXPECT_NE(device, nullptr);
        if (!device)
            return nullptr;
        const QModelIndex index = Tree()->ViewIndex(device);
        CMyFilterTreeView *view = Tree()->View();
        view->scrollTo(index);
        ui::Seams().menuChoices.push_back(ui::TestText(QStringLiteral("Dev.RemoteConfig")));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualRect(index).center());
        EXPECT_TRUE(ui::Seams().menuChoices.empty()) << "no remote configuration entry";
        if (!window->SubRemoteCfg())
            return nullptr;
        QWidget *configure = window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"));
        EXPECT_TRUE(configure && WaitFor([&] { return configure->isVisible(); })) << "no configuration window";
        if (!configure)
            return nullptr;
        for (QWidget *title : configure->findChildren<QWidget *>(QStringLiteral("title")))
            for (QLabel *label : title->findChildren<QLabel *>())
                if (IsText(label->text(), groupKey))
                    QTest::mousePress(title, Qt::LeftButton);
        for (QToolButton *button : configure->findChildren<QToolButton *>())
            if (IsText(button->text(), buttonKey)) {
                button->click();
                break;
            }
        QWidget *page = configure->findChild<QWidget *>(QLatin1String(pageName));
        EXPECT_NE(page, nullptr) << pageName;
        return page;
    }

    template <typename T>
    static T *Child(QWidget *page, const char *name)
    {
        T *child = page ? page->findChild<T *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static void Pick(QComboBox *selector, int index)
    {
        selector->setCurrentIndex(index);
        emit selector->activated(index);
    }
    static void Type(QLineEdit *edit, const char *text, bool finish)
    {
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
        if (finish)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // Clicks the named button of a dialog once the event loop runs again;
    // without the button the dialog ends.
    static void QueuedClick(QWidget *within, const char *name)
    {
        auto *button = within->findChild<QAbstractButton *>(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        if (button)
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        else if (auto *dialog = qobject_cast<QDialog *>(within->window()))
            dialog->reject();
    }
    // The numbered button of a button row.
    static QToolButton *RowButton(QWidget *page, const char *row, int number)
    {
        for (QToolButton *button : Child<QWidget>(page, row)->findChildren<QToolButton *>())
            if (button->text() == QString::number(number))
                return button;
        return nullptr;
    }
};

// The device of a serial number and a firmware version of its own.
class RemoteCfgVersionSim : public RemoteCfgSim
{
protected:
    void Arrange() override
    {
        simArgs.insert(simArgs.end(), {"--serial", "SN-SIM-0042", "--firmware", "V9.8.7 build"});
    }
};

// The device's log read from a file of 130 lines.
class RemoteCfgLogSim : public RemoteCfgSim
{
protected:
    void Arrange() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LogIn\tuser1,GUI\nFileSearch\t2024-3-9 8:05:07, 1, A\nEventStart\tLossDetect3\nEventStop\tNetAbort\n");
        for (int i = 4; i < 130; ++i)
            file.write(QByteArray("Reboot\tby user ") + QByteArray::number(i) + '\n');
        file.close();
        simArgs.insert(simArgs.end(), {"--log-file", path.toStdString()});
    }

    QTemporaryDir dir;
};

// Two disks: one of two partitions, the first with recordings, and one of
// one partition.
class RemoteCfgDisksSim : public RemoteCfgSim
{
protected:
    void Arrange() override
    {
        simArgs.insert(simArgs.end(), {"--hdd", "5+0:1000:400:1:2024-03-01.08.00.00~2024-03-05.23.59.59+4:500:100",
                                       "--hdd", "9+3:2000:1500"});
    }
};

// An operator without the device right.
class RemoteCfgWithoutTheRightSim : public RemoteCfgSim
{
protected:
    void Arrange() override
    {
        OperatorLogsIn(QStringLiteral("watch"), 1 << RIGHT_PLAYBACK, QStringLiteral("pw-watch"));
    }
};

void PutI64(unsigned char *at, int64_t value)
{
    std::memcpy(at, &value, sizeof value);
}

int64_t GetI64(const unsigned char *at)
{
    int64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int32_t GetI32(const unsigned char *at)
{
    int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int TraceCount(const DevSimProcess &sim, const std::string &needle)
{
    int count = 0;
    for (const std::string &line : sim.TraceLines())
        count += line.find(needle) != std::string::npos ? 1 : 0;
    return count;
}

TEST_F(RemoteCfgSim, AlarmInputPageReadsAnInputOnceAndSavesItAloneToTheDevice)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok()) << "no second login";

    // Seed every input differently.
    std::vector<unsigned char> seeded(kAlarmRecordBytes, 0);
    ASSERT_TRUE(second.Get(61, seeded));
    for (int i = 0; i < 4; ++i) {
        unsigned char *entry = seeded.data() + kAlarmFirstEntry + i * kAlarmEntryBytes;
        entry[4] = static_cast<unsigned char>(i % 2); // type
        entry[5] = static_cast<unsigned char>(i == 2 ? 0 : 1);
        unsigned char *link = entry + kAlarmLinkage;
        link[kPrompt] = 1;
        link[kMail] = static_cast<unsigned char>(i == 0);
        std::memset(link + kRec, 0, 32);
        link[kRec + i] = 1;
        PutI64(link + kOutDelay, 20 + i);
        PutI64(link + kRecDelay, 60 + i);
    }
    ASSERT_TRUE(second.Set(61, seeded));
    ASSERT_TRUE(second.Get(61, seeded));

    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.AlarmInConfig", "CAlarmInCfgWidget");
    ASSERT_NE(page, nullptr);
    auto *selector = Child<QComboBox>(page, "m_cmbAlarmIn");
    auto *mail = Child<QCheckBox>(page, "m_ckMailsend");
    auto *enable = Child<QCheckBox>(page, "m_ckEnable");
    auto *type = Child<QComboBox>(page, "m_cmbType");
    auto *outDelay = Child<QLineEdit>(page, "m_edAlarmoutDelay");
    auto *recDelay = Child<QLineEdit>(page, "m_edRecodDelay");
    ASSERT_TRUE(selector && mail && enable && type && outDelay && recDelay);
    ASSERT_EQ(selector->count(), 5);
    EXPECT_TRUE(mail->isChecked());
    EXPECT_EQ(outDelay->text(), QStringLiteral("20"));

    const int readsBefore = TraceCount(sim, " cmd=1042 ");
    Pick(selector, 2);
    const int readsAfterPick = TraceCount(sim, " cmd=1042 ");
    EXPECT_GT(readsAfterPick, readsBefore) << "picking an input reads it";
    Pick(selector, 2);
    EXPECT_EQ(TraceCount(sim, " cmd=1042 "), readsAfterPick) << "picking it again reads nothing";
    EXPECT_FALSE(mail->isChecked());
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(recDelay->text(), QStringLiteral("62"));
    EXPECT_TRUE(RowButton(page, "m_btnRecordWidget", 3)->isChecked());
    EXPECT_FALSE(RowButton(page, "m_btnRecordWidget", 1)->isChecked());

    enable->click();
    type->setCurrentIndex(1);
    emit type->activated(1);
    mail->click();
    Child<QCheckBox>(page, "m_ckAlarmOut")->click();
    RowButton(page, "m_btnRecordWidget", 8)->click();
    Type(outDelay, "5", true);
    EXPECT_EQ(outDelay->text(), QStringLiteral("10"));
    Type(recDelay, "300", false);
    Child<QToolButton>(page, "m_btnSave")->click();
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess")) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    std::vector<unsigned char> stored(kAlarmRecordBytes, 0);
    ASSERT_TRUE(second.Get(61, stored));
    std::vector<unsigned char> expected = seeded;
    unsigned char *entry = expected.data() + kAlarmFirstEntry + 2 * kAlarmEntryBytes;
    unsigned char *link = entry + kAlarmLinkage;
    entry[4] = 1;
    entry[5] = 1;
    link[kMail] = 1;
    link[kOut] = link[kOut + 1] = 1;
    link[kOutAny] = 1;
    link[kRec + 7] = 1;
    link[kRecAny] = 1;
    PutI64(link + kOutDelay, 10);
    PutI64(link + kRecDelay, 300);
    for (int i = 0; i < kAlarmRecordBytes; ++i)
        ASSERT_EQ(stored[i], expected[i]) << "byte " << i << " of input " << (i - kAlarmFirstEntry) / kAlarmEntryBytes + 1;
}

// With the device refusing the alarm inputs, picking an input shows the
// message and that input as the page holds it, not the previous input.
TEST_F(RemoteCfgSim, AlarmInputRefusedReadShowsThePickedInputAsHeld)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    std::vector<unsigned char> seeded(kAlarmRecordBytes, 0);
    ASSERT_TRUE(second.Get(61, seeded));
    seeded[kAlarmFirstEntry + 5] = 1;
    seeded[kAlarmFirstEntry + kAlarmLinkage + kMail] = 1;
    PutI64(seeded.data() + kAlarmFirstEntry + kAlarmLinkage + kOutDelay, 45);
    ASSERT_TRUE(second.Set(61, seeded));

    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.AlarmInConfig", "CAlarmInCfgWidget");
    ASSERT_NE(page, nullptr);
    auto *mail = Child<QCheckBox>(page, "m_ckMailsend");
    auto *outDelay = Child<QLineEdit>(page, "m_edAlarmoutDelay");
    ASSERT_TRUE(mail && outDelay);
    EXPECT_TRUE(mail->isChecked());
    EXPECT_EQ(outDelay->text(), QStringLiteral("45"));

    // The alarm inputs are the configuration read's sub-type 7.
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 7"));
    ASSERT_TRUE(sim.WaitForTrace(" taken"));
    Pick(Child<QComboBox>(page, "m_cmbAlarmIn"), 1);
    EXPECT_TRUE(boxes.Saw("Config.tip.Get param error!")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mail->isChecked());
    EXPECT_EQ(outDelay->text(), QStringLiteral("0")) << "input 2 as held, never input 1's values";
}

// The motion page saves set 0 for every channel from channel 1 and leaves
// the other detection sets and the grid as the device holds them.
TEST_F(RemoteCfgSim, MotionPageAllSaveCopiesChannelOneAndKeepsTheOtherSets)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    // Sets 1 and 2 are variants 2 and 1 of the plug-in's code 62.
    std::vector<unsigned char> set0(kMotionRecordBytes, 0), set1(kMotionRecordBytes, 0), set2(kMotionRecordBytes, 0);
    ASSERT_TRUE(second.Get(62, set0, 0));
    ASSERT_TRUE(second.Get(62, set1, 2));
    ASSERT_TRUE(second.Get(62, set2, 1));
    for (int i = 0; i < 8; ++i) {
        unsigned char *entry = set0.data() + kMotionFirstEntry + i * kMotionEntryBytes;
        entry[4] = 1;
        entry[16 + 32 * i + i] = 1; // one grid cell per channel
        PutI64(entry + kMotionLinkage + kRecDelay, 30 + i);
        set1[kMotionFirstEntry + kMotionSetBytes + i * kMotionEntryBytes + 4] = 1;
        set2[kMotionFirstEntry + 2 * kMotionSetBytes + i * kMotionEntryBytes + kMotionLinkage + kMail] = 1;
    }
    ASSERT_TRUE(second.Set(62, set0, 0));
    ASSERT_TRUE(second.Set(62, set1, 2));
    ASSERT_TRUE(second.Set(62, set2, 1));
    ASSERT_TRUE(second.Get(62, set0, 0));
    ASSERT_TRUE(second.Get(62, set1, 2));
    ASSERT_TRUE(second.Get(62, set2, 1));

    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.MotionDetectConfig", "CMotionCfgWidget");
    ASSERT_NE(page, nullptr);
    auto *selector = Child<QComboBox>(page, "m_cmbChannel");
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->count(), 9);
    Pick(selector, 8);
    Child<QToolButton>(page, "m_btnRefresh")->click();
    auto *outDelay = Child<QLineEdit>(page, "m_edAlarmoutDelay");
    ASSERT_NE(outDelay, nullptr);
    Type(outDelay, "5", true);
    Child<QCheckBox>(page, "m_ckSnap")->click();
    Child<QToolButton>(page, "m_btnSave")->click();
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess")) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    std::vector<unsigned char> stored(kMotionRecordBytes, 0);
    ASSERT_TRUE(second.Get(62, stored, 0));
    const unsigned char *first = stored.data() + kMotionFirstEntry;
    EXPECT_EQ(GetI64(first + kMotionLinkage + kOutDelay), 10) << "a typed 5 is raised at save";
    EXPECT_EQ(GetI64(first + kMotionLinkage + kRecDelay), 30);
    // The plug-in adds grid cells to what the device holds and never clears
    // one, so each channel keeps its own; every other byte is channel 1's.
    for (int i = 0; i < 8; ++i) {
        const unsigned char *entry = first + i * kMotionEntryBytes;
        EXPECT_EQ(entry[16 + 32 * i + i], 1) << "channel " << i + 1 << "'s grid";
        if (i == 0)
            continue;
        EXPECT_EQ(std::memcmp(entry + 4, first + 4, 16 - 4), 0) << "channel " << i + 1;
        EXPECT_EQ(std::memcmp(entry + 1040, first + 1040, kMotionEntryBytes - 1040), 0) << "channel " << i + 1;
    }
    std::vector<unsigned char> after1(kMotionRecordBytes, 0), after2(kMotionRecordBytes, 0);
    ASSERT_TRUE(second.Get(62, after1, 2));
    ASSERT_TRUE(second.Get(62, after2, 1));
    EXPECT_TRUE(after1 == set1) << "set 1 changed";
    EXPECT_TRUE(after2 == set2) << "set 2 changed";
}

// A weekly schedule set through the dialog of the alarm input and motion
// pages: a day's first section edited in the day dialog and the day copied to
// two others lands in the picked entry alone; every other entry, day, spare
// byte and detection set stays as the device held it.
struct ScheduleCase {
    const char *name;
    const char *button;
    const char *page;
    const char *selector;
    int code;
    int recordBytes;
    int firstEntry;
    int entryBytes;
    int weekOffset; // within an entry
    int enableAt;   // the entry's enable byte: the schedule button follows it
    int entries;    // entries the simulator has
    std::vector<uint64_t> otherSets; // variants of the record that stay as they are
};

void PrintTo(const ScheduleCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemoteCfgSchedule : public RemoteCfgSim, public ::testing::WithParamInterface<ScheduleCase>
{
protected:
    static unsigned char *Section(std::vector<unsigned char> &record, const ScheduleCase &c, int entry, int day,
                                  int section)
    {
        return record.data() + c.firstEntry + entry * c.entryBytes + c.weekOffset +
               (day * kDaySections + section) * kSectionBytes;
    }
    // enable and the six times; the spare bytes are left alone.
    static void PutSection(unsigned char *at, int enable, const int (&times)[6])
    {
        at[0] = static_cast<unsigned char>(enable);
        std::memcpy(at + 4, times, sizeof times);
    }
};

TEST_P(RemoteCfgSchedule, WeeklyDialogScheduleLandsInThePickedEntry)
{
    const ScheduleCase &c = GetParam();
    constexpr int kEntry = 1, kTuesday = 2, kThursday = 4, kSaturday = 6;
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());

    // Every entry enabled; its week differs, begins before it ends, and has
    // spare bytes set.
    std::vector<unsigned char> seeded(c.recordBytes, 0);
    ASSERT_TRUE(second.Get(c.code, seeded));
    for (int e = 0; e < c.entries; ++e)
        seeded[c.firstEntry + e * c.entryBytes + c.enableAt] = 1;
    for (int e = 0; e < c.entries; ++e)
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < kDaySections; ++s) {
                unsigned char *at = Section(seeded, c, e, d, s);
                const int times[6] = {3 * s + e % 2, 5 * d + e, e, 3 * s + 2, 10 + d, 30 + s};
                PutSection(at, (e + d + s) % 3 == 0, times);
                at[1] = 0x5A;
                at[3] = static_cast<unsigned char>(e + 1);
            }
    ASSERT_TRUE(second.Set(c.code, seeded));
    ASSERT_TRUE(second.Get(c.code, seeded));
    std::vector<std::vector<unsigned char>> others;
    for (uint64_t variant : c.otherSets) {
        others.emplace_back(c.recordBytes, 0);
        ASSERT_TRUE(second.Get(c.code, others.back(), variant));
    }

    BoxAnswerer boxes;
    QWidget *page = OpenPage(c.button, c.page);
    ASSERT_NE(page, nullptr);
    auto *selector = Child<QComboBox>(page, c.selector);
    ASSERT_NE(selector, nullptr);
    Pick(selector, kEntry);

    const QTime begin(8, 30, 15), end(12, 15, 45);
    const auto queuedClick = [](QWidget *within, const char *name) { QueuedClick(within, name); };
    boxes.steps = {
        {"RecordTimeSet",
         [&](QDialog *weekly) {
             for (QWidget *row : weekly->findChildren<QWidget *>(QStringLiteral("CRecordDaySet"))) {
                 auto *label = row->findChild<QLabel *>(QStringLiteral("m_lbWeekDay"));
                 if (label && IsText(label->text(), "Config.week.2"))
                     return queuedClick(row, "m_btnSet");
             }
             ADD_FAILURE() << "no Tuesday row";
             weekly->reject();
         }},
        {"CTimeSect",
         [&](QDialog *day) {
             auto *from = day->findChild<QTimeEdit *>(QStringLiteral("m_edbeg1"));
             auto *to = day->findChild<QTimeEdit *>(QStringLiteral("m_edend1"));
             auto *on = day->findChild<QCheckBox *>(QStringLiteral("m_ck1"));
             auto *thursday = day->findChild<QCheckBox *>(QStringLiteral("m_cksurs"));
             auto *saturday = day->findChild<QCheckBox *>(QStringLiteral("m_cksat"));
             if (!from || !to || !on || !thursday || !saturday) {
                 ADD_FAILURE() << "the day dialog lacks its controls";
                 return day->reject();
             }
             from->setTime(begin);
             to->setTime(end);
             if (!on->isChecked())
                 on->click();
             thursday->click();
             saturday->click();
             queuedClick(day, "m_btnOK");
         }},
        {"RecordTimeSet", [&](QDialog *weekly) { queuedClick(weekly, "m_btnOk"); }},
    };
    auto *timeset = Child<QAbstractButton>(page, "m_btnTimeset");
    ASSERT_NE(timeset, nullptr);
    ASSERT_TRUE(timeset->isEnabled());
    timeset->click();
    EXPECT_TRUE(boxes.steps.empty()) << "the schedule dialogs closed early";
    Child<QToolButton>(page, "m_btnSave")->click();
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess")) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    // Tuesday with its first section edited, copied to Thursday and Saturday
    // field by field: their spare bytes stay.
    std::vector<unsigned char> expected = seeded;
    const int edited[6] = {8, 30, 15, 12, 15, 45};
    PutSection(Section(expected, c, kEntry, kTuesday, 0), 1, edited);
    for (int d : {kThursday, kSaturday})
        for (int s = 0; s < kDaySections; ++s) {
            const unsigned char *from = Section(expected, c, kEntry, kTuesday, s);
            unsigned char *to = Section(expected, c, kEntry, d, s);
            to[0] = from[0];
            std::memcpy(to + 4, from + 4, kSectionBytes - 4);
        }
    std::vector<unsigned char> stored(c.recordBytes, 0);
    ASSERT_TRUE(second.Get(c.code, stored));
    for (int i = 0; i < c.recordBytes; ++i) {
        const int inEntry = (i - c.firstEntry) % c.entryBytes;
        ASSERT_EQ(stored[i], expected[i]) << "byte " << i << " of entry " << (i - c.firstEntry) / c.entryBytes
                                          << ", day " << (inEntry - c.weekOffset) / (kDaySections * kSectionBytes);
    }
    for (size_t k = 0; k < c.otherSets.size(); ++k) {
        std::vector<unsigned char> after(c.recordBytes, 0);
        ASSERT_TRUE(second.Get(c.code, after, c.otherSets[k]));
        EXPECT_TRUE(after == others[k]) << "set variant " << c.otherSets[k] << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    AlarmInputAndMotion, RemoteCfgSchedule,
    ::testing::Values(ScheduleCase{"AlarmInput", "Config.AlarmInConfig", "CAlarmInCfgWidget", "m_cmbAlarmIn", 61,
                                   kAlarmRecordBytes, kAlarmFirstEntry, kAlarmEntryBytes, kAlarmWeek, 5, 4, {}},
                      ScheduleCase{"Motion", "Config.MotionDetectConfig", "CMotionCfgWidget", "m_cmbChannel", 62,
                                   kMotionRecordBytes, kMotionFirstEntry, kMotionEntryBytes, kMotionWeek, 4, 8, {2, 1}}),
    [](const ::testing::TestParamInfo<ScheduleCase> &info) { return std::string(info.param.name); });

// The network page shows the device's record; a bad fixed address sends
// nothing; DHCP goes to all four switches; a port change is announced once,
// then saved, and the simulator keeps serving where it is.
TEST_F(RemoteCfgSim, NetworkPageRefusesABadAddressAndSavesModeAndPorts)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    std::vector<unsigned char> fetched(112, 0);
    ASSERT_TRUE(second.Get(41, fetched));
    const QString ip = QString::fromLatin1(reinterpret_cast<const char *>(fetched.data()));
    ASSERT_FALSE(ip.isEmpty());

    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.NetWorkCfg", "CNetCfgWidget", "Config.SystemCfg");
    ASSERT_NE(page, nullptr);
    auto *mode = Child<QComboBox>(page, "m_cmbSet");
    auto *ipEdit = Child<QLineEdit>(page, "m_editIp");
    auto *http = Child<QSpinBox>(page, "m_spinBoxHttpPort");
    auto *save = Child<QToolButton>(page, "m_btnSave");
    ASSERT_TRUE(mode && ipEdit && http && save);
    EXPECT_EQ(ipEdit->text(), ip);
    EXPECT_EQ(http->value(), GetI32(fetched.data() + 96));
    EXPECT_EQ(mode->currentIndex(), fetched[108] ? 1 : 0);

    mode->setCurrentIndex(0);
    ipEdit->setText(QStringLiteral("127.0.0"));
    const int writesBefore = TraceCount(sim, " cmd=1040 ");
    save->click();
    EXPECT_TRUE(boxes.Saw("Config.Net.InvalidAddress")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(boxes.Saw("Error.SaveSuccess"));
    // A save waits for the device's answer, which comes after the simulator
    // traced the request: a write would be in the trace by now.
    EXPECT_EQ(TraceCount(sim, " cmd=1040 "), writesBefore) << "the refused save reached the device";
    ipEdit->setText(ip);

    // DHCP and a new HTTP port: the notice once, then the result.
    mode->setCurrentIndex(1);
    EXPECT_FALSE(ipEdit->isEnabled());
    http->setValue(GetI32(fetched.data() + 96) == 8080 ? 8081 : 8080);
    boxes.texts.clear();
    save->click();
    ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("NeedReboot")) ||
                boxes.texts[0].contains(ui::TestText(QStringLiteral("ConfigNet.NeedReboot"))));
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess"));
    EXPECT_GT(TraceCount(sim, " cmd=1040 "), writesBefore);
    std::vector<unsigned char> stored(112, 0);
    ASSERT_TRUE(second.Get(41, stored));
    EXPECT_EQ(GetI32(stored.data() + 96), http->value());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored[108 + i], 1) << "switch " << i;
    EXPECT_EQ(std::memcmp(stored.data(), fetched.data(), 96), 0) << "addresses, MAC and service port as they were";
    boxes.texts.clear();
    save->click();
    EXPECT_EQ(boxes.texts.size(), 1) << "announced once";
}

// The version page shows the eight rows of the simulator's device.
TEST_F(RemoteCfgVersionSim, VersionPageShowsTheSimulatorsDevice)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    std::vector<unsigned char> version(576, 0);
    ASSERT_TRUE(second.Get(31, version));
    const auto text = [&](int offset, int width) {
        const char *at = reinterpret_cast<const char *>(version.data() + offset);
        return QString::fromUtf8(at, static_cast<int>(strnlen(at, static_cast<size_t>(width))));
    };

    QWidget *page = OpenPage("Config.VersionInfo", "CVersionCfgWidget", "Config.SystemInfo");
    auto *table = Child<QTableWidget>(page, "m_tableWidget");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 8);
    const QString expected[8] = {text(0, 16),
                                 text(272, 256),
                                 text(16, 256),
                                 text(528, 32),
                                 QString::number(GetI32(version.data() + 568)),
                                 QString::number(GetI32(version.data() + 572)),
                                 QString::number(GetI32(version.data() + 560)),
                                 QString::number(GetI32(version.data() + 564))};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(table->item(r, 1)->text(), expected[r]) << r;
    EXPECT_EQ(expected[0], QStringLiteral("DVR"));
    EXPECT_EQ(expected[2], QStringLiteral("SN-SIM-0042"));
    EXPECT_TRUE(expected[1].contains(QStringLiteral("V9.8.7"))) << expected[1].toStdString();
    EXPECT_EQ(expected[4], QStringLiteral("8"));
    EXPECT_EQ(expected[6], QStringLiteral("4"));
    EXPECT_EQ(expected[7], QStringLiteral("2"));
}

// The log page over a log the simulator reads from a file: a full page
// enables the next one, the last page disables it, back from page 1 asks
// position 0; clearing asks first and Cancel sends nothing.
TEST_F(RemoteCfgLogSim, LogPageSearchesPagesAndClears)
{
    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.SystemLog", "CSysInfoLog", "Config.SystemInfo");
    ASSERT_NE(page, nullptr);
    auto *table = Child<QTableWidget>(page, "m_listResult");
    auto *next = Child<QToolButton>(page, "m_btnNextPage");
    auto *previous = Child<QToolButton>(page, "m_btnPrePage");
    ASSERT_TRUE(table && next && previous);
    EXPECT_EQ(TraceCount(sim, "LOG "), 0) << "showing the page reads nothing";
    Child<QDateEdit>(page, "m_dtBegin")->setDate(QDate(2024, 1, 1));
    Child<QDateEdit>(page, "m_dtEnd")->setDate(QDate(2024, 12, 31));

    Child<QToolButton>(page, "m_btnSearch")->click();
    ASSERT_EQ(table->rowCount(), 128);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("2024-01-01 00:00:00"));
    const QString login = table->item(0, 2)->text();
    EXPECT_TRUE(login.contains(QStringLiteral(":user1 ")) && login.contains(QStringLiteral("GUI"))) << login.toStdString();
    EXPECT_TRUE(table->item(1, 2)->text().contains(QStringLiteral("[202439:857 "))) << table->item(1, 2)->text().toStdString();
    EXPECT_TRUE(table->item(2, 2)->text().contains(QStringLiteral("3 "))) << table->item(2, 2)->text().toStdString();
    EXPECT_TRUE(table->item(5, 2)->text().contains(QStringLiteral("by user 5")));
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(next->isEnabled());
    previous->click();
    EXPECT_EQ(table->rowCount(), 128);
    EXPECT_FALSE(previous->isEnabled());
    const std::vector<std::string> queries = [&] {
        std::vector<std::string> found;
        for (const std::string &line : sim.TraceLines())
            if (line.rfind("LOG ", 0) == 0)
                found.push_back(line.substr(line.find(" position=")));
        return found;
    }();
    EXPECT_EQ(queries, (std::vector<std::string>{" position=0 count=128", " position=128 count=2",
                                                 " position=0 count=128"}));

    // Clear: Cancel sends nothing; OK empties the simulator's log.
    boxes.answers = {false};
    Child<QToolButton>(page, "m_btnRemove")->click();
    EXPECT_EQ(TraceCount(sim, " cleared"), 0);
    EXPECT_EQ(table->rowCount(), 128);
    Child<QToolButton>(page, "m_btnRemove")->click();
    EXPECT_TRUE(sim.WaitForTrace(" cleared"));
    EXPECT_EQ(table->rowCount(), 0);
    Child<QToolButton>(page, "m_btnSearch")->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(sim.WaitForTrace(" position=0 count=0"));
}

// The record schedule: a day's section lands in its channel alone; a bad
// section sends nothing; all channels send 64 records with channel 1's
// over the device's channels.
TEST_F(RemoteCfgSim, RecordSchedulePageSavesSectionsAndAllChannels)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    constexpr int kEntry = 1360, kWeek = 16, kKinds = 1192, kSect = 28;
    std::vector<unsigned char> seeded(64 * kEntry, 0);
    for (int c = 0; c < 64; ++c) {
        unsigned char *entry = seeded.data() + c * kEntry;
        std::memcpy(entry + 8, &c, 4); // length: the channel's own
        const int32_t mode = 2;
        std::memcpy(entry + 12, &mode, 4);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 6; ++k) {
                const int32_t words[6] = {k, d, 0, k + 1, d, 0};
                std::memcpy(entry + kWeek + (d * 6 + k) * kSect + 4, words, sizeof words);
            }
    }
    ASSERT_TRUE(second.Set(101, seeded));
    ASSERT_TRUE(second.Get(101, seeded));

    BoxAnswerer boxes;
    // The page's form is "widget", a name other forms use too: found by its
    // day list, which only this page has.
    QWidget *days = OpenPage("Config.RecordCfg", "m_cmbWeek", "Config.RecordFunction");
    ASSERT_NE(days, nullptr);
    QWidget *page = days->parentWidget()->parentWidget();
    ASSERT_EQ(page->objectName(), QStringLiteral("widget"));
    auto *week = Child<QComboBox>(page, "m_cmbWeek");
    auto *channel = Child<QComboBox>(page, "m_cmbChannel");
    auto *save = Child<QToolButton>(page, "m_btnSave");
    ASSERT_TRUE(week && channel && save);
    week->setCurrentIndex(1);
    EXPECT_EQ(Child<QLineEdit>(page, "m_lineSbe1")->text(), QStringLiteral("1"));
    const auto times = [&](const char *bh, const char *bm, const char *eh, const char *em) {
        Child<QLineEdit>(page, "m_lineHbe1")->setText(QLatin1String(bh));
        Child<QLineEdit>(page, "m_lineSbe1")->setText(QLatin1String(bm));
        Child<QLineEdit>(page, "m_lineHed1")->setText(QLatin1String(eh));
        Child<QLineEdit>(page, "m_lineSed1")->setText(QLatin1String(em));
    };
    Child<QCheckBox>(page, "m_ckdetecetAlarm1")->setChecked(true);
    times("9", "0", "7", "30");
    const int writesBefore = TraceCount(sim, " cmd=1040 ");
    save->click();
    EXPECT_TRUE(boxes.Saw("Config.Record.InvalidSection")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TraceCount(sim, " cmd=1040 "), writesBefore) << "the refused save reached the device";

    times("6", "0", "7", "30");
    save->click();
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess"));
    std::vector<unsigned char> stored(64 * kEntry, 0);
    ASSERT_TRUE(second.Get(101, stored));
    std::vector<unsigned char> expected = seeded;
    const int32_t section[4] = {6, 0, 7, 30};
    unsigned char *sect = expected.data() + kWeek + 6 * kSect + 4;
    std::memcpy(sect, &section[0], 8);
    std::memcpy(sect + 12, &section[2], 8);
    const int32_t kind = 2;
    std::memcpy(expected.data() + kKinds + 6 * 4, &kind, 4);
    for (int k = 1; k < 4; ++k)
        std::memset(expected.data() + kKinds + (6 + k) * 4, 0, 4); // the shown rows' boxes were clear
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(stored[i], expected[i]) << "byte " << i << " of channel " << i / kEntry + 1;

    channel->setCurrentIndex(8);
    Child<QToolButton>(page, "m_btnRefresh")->click();
    save->click();
    ASSERT_TRUE(second.Get(101, stored));
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(std::memcmp(stored.data() + c * kEntry, stored.data(), kEntry), 0) << "channel " << c + 1;
    for (int c = 8; c < 64; ++c)
        EXPECT_EQ(std::memcmp(stored.data() + c * kEntry, expected.data() + c * kEntry, kEntry), 0)
            << "channel " << c + 1;
}

// The hard-disk page shows the simulator's disk: its two partitions, the
// sums and, in the other view, no recording span yet.
TEST_F(RemoteCfgSim, HardDiskPageShowsTheSimulatorsDisk)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    std::vector<unsigned char> disks(2500, 0);
    ASSERT_TRUE(second.Get(138, disks));
    ASSERT_EQ(GetI32(disks.data()), 1);
    ASSERT_EQ(GetI32(disks.data() + 4 + 4), 2);

    QWidget *table = OpenPage("Config.HardInfo", "m_listDisk", "Config.SystemInfo");
    auto *capacity = qobject_cast<QTableWidget *>(table);
    ASSERT_NE(capacity, nullptr);
    ASSERT_EQ(capacity->rowCount(), 3);
    const char *const rows[3][4] = {{nullptr, "-", "976.56 GB", "499.36 GB"},
                                    {"1-1", nullptr, "878.90 GB", "402.68 GB"},
                                    {"1-2", nullptr, "97.65 GB", "96.67 GB"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (rows[r][c]) {
                EXPECT_EQ(capacity->item(r, c)->text(), QLatin1String(rows[r][c])) << r << "," << c;
            }
    auto *span = Child<QTableWidget>(capacity->parentWidget(), "m_listTime");
    ASSERT_NE(span, nullptr);
    Child<QPushButton>(capacity->parentWidget(), "m_bBtnChange")->click();
    EXPECT_FALSE(span->isHidden());
    EXPECT_EQ(span->item(1, 1)->text(), QStringLiteral("-")) << "no recordings yet";
}

// The storage manager on two simulated disks: each action asks first and
// Cancel sends nothing; the control record names the disk by its index in
// the record, not its number; type, recovery and format change only their
// partition at the simulator; a division needs the reboot the plug-in then
// sends, the simulator drops its connections and, once the logic has logged
// in again, a click on the button shows the new sizes.
TEST_F(RemoteCfgDisksSim, StorageManagerActsOnTheSimulatorsDisks)
{
    constexpr int kDisk = 4, kEntry = 312, kPart = 152;
    const auto field = [](int disk, int part, int offset) { return kDisk + disk * kEntry + 8 + part * kPart + offset; };
    std::vector<unsigned char> expected(2500, 0);
    {
        SecondLogin second(sim.Port("dvr1"));
        ASSERT_TRUE(second.Ok());
        ASSERT_TRUE(second.Get(138, expected));
    }
    ASSERT_EQ(GetI32(expected.data()), 2);
    ASSERT_EQ(GetI32(expected.data() + field(0, 0, 24)), 2024);
    const auto stored = [&] {
        SecondLogin second(sim.Port("dvr1"));
        std::vector<unsigned char> record(2500, 0);
        EXPECT_TRUE(second.Ok() && second.Get(138, record));
        return record;
    };

    BoxAnswerer boxes;
    auto *table = qobject_cast<QTableWidget *>(OpenPage("Authority.StorageManager", "m_HDinfo_list", "Config.Tools"));
    ASSERT_NE(table, nullptr);
    // The buttons share the table's container.
    QWidget *page = table->parentWidget();
    ASSERT_EQ(table->rowCount(), 3);
    const char *const rows[3][3] = {{"6-1", "Config.HDDManager.ReadWriteDriver", "Config.HDDManager.StateErr"},
                                    {"6-2", "Config.HDDManager.SnapShotDriver", "Config.HDDManager.StateOK"},
                                    {"10-1", "Config.HDDManager.ReduDriver", "Config.HDDManager.StateOK"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table->item(r, 1)->text(), QLatin1String(rows[r][0])) << r;
        EXPECT_TRUE(IsText(table->item(r, 2)->text(), rows[r][1])) << r << table->item(r, 2)->text().toStdString();
        EXPECT_TRUE(IsText(table->item(r, 3)->text(), rows[r][2])) << r << table->item(r, 3)->text().toStdString();
    }
    const auto pick = [&](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, 1)).center());
    };

    struct Action {
        int row;
        const char *button;
        const char *trace;
        int offset; // the field the action changes at the simulator
        int32_t value;
    };
    const Action actions[] = {
        {2, "m_btnOnlyRead", " action=type disk=1 part=0 type=1 record=0 picture=0 result=100", field(1, 0, 0), 1},
        {0, "m_btnRecovery", " action=recover disk=0 part=0 type=0 record=0 picture=0 result=100", field(0, 0, 16), 0},
        {0, "m_btnFormat", " action=format disk=0 part=0 type=0 record=0 picture=0 result=100", field(0, 0, 12), 1000},
    };
    int done = 0;
    for (const Action &action : actions) {
        SCOPED_TRACE(action.button);
        pick(action.row);
        boxes.answers = {false};
        Child<QToolButton>(page, action.button)->click();
        EXPECT_EQ(TraceCount(sim, "DISK "), done) << "Cancel sent the action";
        boxes.answers.clear();
        Child<QToolButton>(page, action.button)->click();
        ASSERT_TRUE(sim.WaitForTrace(action.trace));
        EXPECT_EQ(TraceCount(sim, "DISK "), ++done);
        std::memcpy(expected.data() + action.offset, &action.value, 4);
        if (action.offset == field(0, 0, 12))
            std::memset(expected.data() + field(0, 0, 24), 0, 64); // no recordings left
        EXPECT_EQ(stored(), expected);
    }

    // Division of the first disk: 1000 + 500 becomes 1200 + 300.
    const int loginsBefore = TraceCount(sim, "LOGIN ");
    boxes.division = [](QDialog *dialog) {
        auto *record = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Video")) : nullptr;
        auto *ok = dialog ? dialog->findChild<QToolButton *>(QStringLiteral("m_OKBtn")) : nullptr;
        ASSERT_TRUE(record && ok);
        record->setText(QStringLiteral("1200"));
        ok->click();
    };
    pick(0);
    boxes.texts.clear();
    Child<QToolButton>(page, "m_btnPartition")->click();
    EXPECT_TRUE(boxes.Saw("Tip.HDDManager.NeedRebootSueToExecute"))
        << boxes.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(sim.WaitForTrace(" action=divide disk=0 part=0 type=0 record=1200 picture=300 result=603"));
    ASSERT_TRUE(sim.WaitForTrace("REBOOT "));
    EXPECT_TRUE(boxes.Saw("Error.SaveSuccess")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sim.WaitForTrace(" reason=reboot"));
    ASSERT_TRUE(sim.WaitForTrace("LOGIN ", loginsBefore + 1, 60000)) << "the logic did not log in again";
    ASSERT_TRUE(WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; }, 60000));
    QWidget *configure = window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"));
    ASSERT_NE(configure, nullptr);
    for (QToolButton *button : configure->findChildren<QToolButton *>())
        if (IsText(button->text(), "Authority.StorageManager"))
            button->click();
    const std::vector<unsigned char> divided = stored();
    EXPECT_EQ(GetI32(divided.data() + field(0, 0, 8)), 1200);
    EXPECT_EQ(GetI32(divided.data() + field(0, 1, 8)), 300);
    EXPECT_EQ(GetI32(divided.data() + field(0, 1, 0)), 4);
    EXPECT_EQ(std::memcmp(divided.data() + kDisk + kEntry, expected.data() + kDisk + kEntry, kEntry), 0)
        << "the other disk as it was";
    // The division dialog of the re-read record holds the new sizes.
    QString shown;
    boxes.division = [&shown](QDialog *dialog) {
        auto *record = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Video")) : nullptr;
        auto *picture = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Picture")) : nullptr;
        auto *cancel = dialog ? dialog->findChild<QToolButton *>(QStringLiteral("m_CancelBtn")) : nullptr;
        ASSERT_TRUE(record && picture && cancel);
        shown = record->text() + QLatin1Char('+') + picture->text();
        cancel->click();
    };
    ASSERT_EQ(table->rowCount(), 3);
    pick(0);
    Child<QToolButton>(page, "m_btnPartition")->click();
    EXPECT_EQ(shown, QStringLiteral("1200+300"));
    EXPECT_EQ(TraceCount(sim, "DISK "), done + 1) << "the dialog's Cancel sent nothing";
}

// An operator without the device right is offered no remote configuration,
// and asking for it the way the tree does builds no window and no host, so
// no page can read or write the device.
TEST_F(RemoteCfgWithoutTheRightSim, AnOperatorWithoutTheDeviceRightCannotOpenThePages)
{
    ASSERT_FALSE(CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE));
    QTreeWidgetItem *device = DeviceItem();
    ASSERT_NE(device, nullptr);
    const QModelIndex index = Tree()->ViewIndex(device);
    CMyFilterTreeView *view = Tree()->View();
    view->scrollTo(index);
    // An empty choice closes the menu; the seam keeps what it offered.
    const size_t menusBefore = ui::Seams().menus.size();
    ui::Seams().menuChoices.push_back(QString());
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualRect(index).center());
    ASSERT_EQ(ui::Seams().menus.size(), menusBefore + 1) << "no menu";
    EXPECT_FALSE(ui::Seams().menus.back().contains(ui::TestText(QStringLiteral("Dev.RemoteConfig"))))
        << ui::Seams().menus.back().join(QLatin1Char(',')).toStdString();

    _DEVICE_INFO info;
    info.id = devId;
    window->ShowRemoteConfigure(info);
    EXPECT_EQ(window->SubRemoteCfg(), nullptr);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("ConfigureWidget")), nullptr);
}

// The device users page through the program's host and logic: a user added
// in the add-user dialog is in the refetched table and logs in to the
// simulator with the password given, not with another.
TEST_F(RemoteCfgSim, UsersPageAddsAUserThroughTheProgram)
{
    BoxAnswerer boxes;
    QWidget *page = OpenPage("Tools.UserManager", "UserManager", "Config.Tools");
    ASSERT_NE(page, nullptr);
    auto *table = Child<QTableWidget>(page, "m_userinfo_list");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 1; }));
    EXPECT_EQ(table->item(0, 1)->text(), QLatin1String(DevSimProcess::kDefaultUser));

    boxes.steps = {{"UserManagerAddUser", [](QDialog *dialog) {
                        const char *const fields[][2] = {
                            {"m_leUserName", "viewer"}, {"m_lePwd", "view-pw"}, {"m_leConfirm", "view-pw"}};
                        for (const auto &field : fields) {
                            auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(field[0]));
                            EXPECT_NE(edit, nullptr) << field[0];
                            if (edit)
                                edit->setText(QLatin1String(field[1]));
                        }
                        QueuedClick(dialog, "m_btnOk");
                    }}};
    Child<QAbstractButton>(page, "m_btnAddUser")->click();
    EXPECT_TRUE(boxes.steps.empty()) << "no add-user dialog";
    EXPECT_TRUE(boxes.Saw("Error.AddUserSuccess")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 2; })) << "no refetch";
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("viewer"));

    EXPECT_TRUE(SecondLogin(sim.Port("dvr1"), "viewer", "view-pw").Ok());
    EXPECT_FALSE(SecondLogin(sim.Port("dvr1"), "viewer", "other-pw").Ok());
}

// The network services page through the program's host and logic: the RTSP
// dialog shows the simulator's record, a new port goes out at Save with the
// reboot notice, every other byte of the record as the device held it.
TEST_F(RemoteCfgSim, NetworkServicesSaveThroughTheProgram)
{
    SecondLogin second(sim.Port("dvr1"));
    ASSERT_TRUE(second.Ok());
    constexpr int kRtspBytes = 412, kRtspPort = 72;
    std::vector<unsigned char> seeded(kRtspBytes, 0);
    for (int i = 0; i < kRtspBytes; ++i)
        seeded[i] = static_cast<unsigned char>(3 + 7 * i);
    seeded[0] = 1;
    const int32_t port = 554;
    std::memcpy(seeded.data() + kRtspPort, &port, sizeof port);
    ASSERT_TRUE(second.Set(124, seeded));
    ASSERT_TRUE(second.Get(124, seeded));

    BoxAnswerer boxes;
    QWidget *page = OpenPage("Config.NetService", "NetService", "Config.SystemCfg");
    ASSERT_NE(page, nullptr);
    auto *list = Child<QListWidget>(page, "m_service_list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->count() > 0; }));
    QListWidgetItem *rtsp = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (IsText(list->item(i)->text(), "ConfigNet.RTSP"))
            rtsp = list->item(i);
    ASSERT_NE(rtsp, nullptr);

    int shownPort = 0;
    boxes.steps = {{"NetServiceRtsp", [&](QDialog *dialog) {
                        auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("m_spinBox_Port"));
                        EXPECT_NE(spin, nullptr);
                        if (!spin)
                            return dialog->reject();
                        shownPort = spin->value();
                        spin->setValue(8554);
                        QueuedClick(dialog, "m_save_btn");
                    }}};
    emit list->itemDoubleClicked(rtsp);
    EXPECT_TRUE(boxes.steps.empty()) << "no RTSP dialog";
    EXPECT_EQ(shownPort, 554);
    boxes.texts.clear();
    Child<QAbstractButton>(page, "m_btnSave")->click();
    EXPECT_TRUE(boxes.Saw("ConfigNet.NeedReboot")) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    std::vector<unsigned char> expected = seeded, stored(kRtspBytes, 0);
    const int32_t newPort = 8554;
    std::memcpy(expected.data() + kRtspPort, &newPort, sizeof newPort);
    ASSERT_TRUE(second.Get(124, stored));
    EXPECT_TRUE(stored == expected) << "the simulator's RTSP record";
}

} // namespace remote_cfg_sim
