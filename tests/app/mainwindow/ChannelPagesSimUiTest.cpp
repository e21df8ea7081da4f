// The configuration library's channel pages as an operator reaches them: the
// device tree's remote-configuration entry, then the page's navigation
// button, through the real host, logic and plug-in to the simulator (8
// channels, 4 of them digital). Records are seeded and read back through a
// second login of libLinkCore beside the program's; the simulator's trace
// shows what was written.

#include "LinkCore.h"
#include "LiveWindow.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

#include <dlfcn.h>

#include <cstring>
#include <functional>

using namespace apptest;

namespace channel_pages_sim {

using apptest::LiveWindow;

// A login of its own to the simulator through the libLinkCore the program
// has loaded: seeds records and reads them back by libLinkCore id.
class SecondLogin {
public:
    ~SecondLogin()
    {
        if (m_login && m_logout)
            m_logout(m_login);
    }
    bool Open(uint16_t port)
    {
        void *library = dlopen(WD_LINKCORE_LIB, RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return false;
        auto login = reinterpret_cast<decltype(&NET_SDK_Login)>(dlsym(library, "NET_SDK_Login"));
        m_logout = reinterpret_cast<decltype(&NET_SDK_Logout)>(dlsym(library, "NET_SDK_Logout"));
        m_get = reinterpret_cast<decltype(&NET_SDK_GetDevConfig)>(dlsym(library, "NET_SDK_GetDevConfig"));
        m_set = reinterpret_cast<decltype(&NET_SDK_SetDevConfig)>(dlsym(library, "NET_SDK_SetDevConfig"));
        dlclose(library);
        if (!login || !m_logout || !m_get || !m_set)
            return false;
        int error = 0;
        m_login = login("127.0.0.1", port, DevSimProcess::kDefaultUser, DevSimProcess::kDefaultPassword, nullptr,
                        0, &error, 10000, 1);
        return m_login != 0;
    }
    QByteArray Get(unsigned long id, int size) const
    {
        QByteArray record(size, '\0');
        unsigned long returned = 0;
        const int r = m_get(m_login, id, -1, record.data(), static_cast<unsigned long>(size), &returned, 10000);
        return r == 1 ? record : QByteArray();
    }
    bool Set(unsigned long id, QByteArray record) const
    {
        return m_set(m_login, id, -1, record.data(), static_cast<unsigned long>(record.size()), 10000) == 1;
    }

private:
    long m_login = 0;
    decltype(&NET_SDK_Logout) m_logout = nullptr;
    decltype(&NET_SDK_GetDevConfig) m_get = nullptr;
    decltype(&NET_SDK_SetDevConfig) m_set = nullptr;
};

// Answers the library's modal dialogs as they open, from Start() to Stop():
// a message box is kept and confirmed; a placement dialog goes to the test's
// hand. The library's dialogs run their own exec(), so they are found as the
// active modal widget.
class LibraryDialogs {
public:
    QStringList texts;
    std::function<void(QDialog &)> place;
    std::function<void(QDialog &)> digital;

    LibraryDialogs()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    }
    void Start() { m_timer.start(); }
    // No hand of a test that has ended is called.
    void Stop()
    {
        m_timer.stop();
        place = nullptr;
        digital = nullptr;
    }

private:
    void Poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        const QLatin1String kind(dialog->metaObject()->className());
        if (kind == QLatin1String("wdconf::TipsDlg")) {
            QStringList shown;
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->wordWrap())
                    shown << label->text();
            texts << shown.join(QLatin1Char('|'));
            dialog->accept();
        } else if (kind == QLatin1String("wdconf::COSDPlaseSetDlg") && place) {
            const auto hand = std::move(place);
            place = nullptr;
            hand(*dialog);
        } else if (kind == QLatin1String("wdconf::CDigiChannel") && digital) {
            const auto hand = std::move(digital);
            digital = nullptr;
            hand(*dialog);
        }
    }

    QTimer m_timer;
};

// The title entry of a channel in libLinkCore's record 30, and its fields.
constexpr int kTitleEntry = 348;
constexpr int kTitleNamePos = 232;
constexpr int kTitleTimePos = 260;
constexpr int kTitleNameShow = 249;
constexpr int kTitleTimeShow = 277;
constexpr int kTitleText = 280;
constexpr int kTitlesBytes = kTitleEntry * 32;
constexpr int kNamesBytes = 64 * 32;

QByteArray TitleEntry(const QByteArray &titles, int channel)
{
    return titles.mid(channel * kTitleEntry, kTitleEntry);
}

void PutWords(QByteArray &titles, int channel, int offset, std::initializer_list<int32_t> words)
{
    int at = channel * kTitleEntry + offset;
    for (int32_t word : words) {
        std::memcpy(titles.data() + at, &word, sizeof word);
        at += 4;
    }
}

int32_t Word(const QByteArray &titles, int channel, int offset)
{
    int32_t word = 0;
    std::memcpy(&word, titles.constData() + channel * kTitleEntry + offset, sizeof word);
    return word;
}

// A page of the configuration window: its navigation group's title key, its
// button's key and its object name.
struct PageKeys {
    const char *group;
    const char *button;
    const char *name;
};
constexpr PageKeys kOsdPage{"Config.SystemCfg", "Config.OSDInfoCfg", "CChannelNameCfgWidget"};
constexpr PageKeys kEncodePage{"Config.SystemCfg", "Config.CodeCfg", "CEncodeCfgWidget"};
constexpr PageKeys kPtzPage{"Config.SystemCfg", "Config.PTZCfg", "CPtzCfgWidget"};
constexpr PageKeys kDecodePage{"Config.SystemCfg", "Config.NetDecodeCfg", "CDecodeCfgWidget"};

class ChannelPagesSim : public LiveWindow {
protected:
    // The window logged in to the simulator and the second login beside it.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "8", "--digital", "4", "--channel-name", "1:Gate",
                   "--channel-name", "3:Yard", "--control", "stdin", "--stream",
                   wdtest::FixturePath("vcif_mulaw_B.frm")};
        ASSERT_NO_FATAL_FAILURE(ArrangeAndOpen());
        ASSERT_TRUE(second.Open(sim.Port("dvr1")));
    }
    void TearDown() override
    {
        dialogs.Stop();
        LiveWindow::TearDown();
    }

    // seed writes the test's records through the second login; then the
    // page of keys in the configuration window, the library's dialogs
    // answered from its opening on.
    void OpenPageOf(const PageKeys &keys, const std::function<void()> &seed = nullptr)
    {
        if (seed) {
            ASSERT_NO_FATAL_FAILURE(seed());
        }
        dialogs.Start();
        ASSERT_NO_FATAL_FAILURE(ShowPage(keys));
    }

    // A new configuration window from the device tree, on the page of keys.
    void ShowPage(const PageKeys &keys)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
        page = OpenPage(RemoteConfigWindow(), keys.group, keys.button, keys.name);
        ASSERT_NE(page, nullptr);
    }

    // Opens a navigation group by its title, then presses the page's button;
    // the page once it was built.
    static QWidget *OpenPage(QWidget *configure, const char *groupKey, const char *buttonKey, const char *pageName)
    {
        const QString group = ui::TestText(QLatin1String(groupKey));
        QWidget *title = nullptr;
        for (QLabel *label : configure->findChildren<QLabel *>())
            if (label->text() == group)
                for (QWidget *w = label; w && w != configure && !title; w = w->parentWidget())
                    if (QLatin1String(w->metaObject()->className()) == QLatin1String("wdconf::CElaticTitle"))
                        title = w;
        if (!title)
            return nullptr;
        QTest::mousePress(title, Qt::LeftButton);
        const QString text = ui::TestText(QLatin1String(buttonKey));
        for (QToolButton *button : configure->findChildren<QToolButton *>())
            if (button->text() == text && button->isVisible()) {
                button->click();
                return configure->findChild<QWidget *>(QLatin1String(pageName));
            }
        return nullptr;
    }

    template <class T>
    static T *Control(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }

    // The simulator's trace lines received with a command.
    int Received(int command) const
    {
        const std::string needle = " cmd=" + std::to_string(command) + " ";
        int n = 0;
        for (const std::string &line : sim.TraceLines())
            n += line.rfind("RX", 0) == 0 && line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

    SecondLogin second;
    LibraryDialogs dialogs;
    QWidget *page = nullptr;
};

// Configuration writes on the wire: record writes and channel-name blocks.
constexpr int kConfigWriteCommand = 1040;
constexpr int kNameBlockWriteCommand = 1046;

TEST_F(ChannelPagesSim, OsdPageShowsTheDeviceAndSavesWhatIsTypedPlacedAndTicked)
{
    QByteArray seeded, names;
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kOsdPage, [&] {
        QByteArray titles = second.Get(30, kTitlesBytes);
        ASSERT_EQ(titles.size(), kTitlesBytes);
        PutWords(titles, 0, kTitleNamePos, {4096, 4096});
        titles[kTitleNameShow] = 1;
        PutWords(titles, 2, kTitleNamePos, {300, 600, 77, 88});
        PutWords(titles, 2, kTitleTimePos, {8192, 8192, 5, 6});
        titles[2 * kTitleEntry + kTitleNameShow] = 1;
        titles[2 * kTitleEntry + kTitleTimeShow] = 1;
        ASSERT_TRUE(second.Set(30, titles));
        seeded = second.Get(30, kTitlesBytes);
        names = second.Get(31, kNamesBytes);
        ASSERT_EQ(names.size(), kNamesBytes);
    }));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();

    auto *channels = Control<QComboBox>(page, "m_cmbChannel");
    auto *name = Control<QLineEdit>(page, "m_editName");
    auto *nameShown = Control<QCheckBox>(page, "m_ckosdName");
    auto *timeShown = Control<QCheckBox>(page, "m_ckOsdTime");
    ASSERT_TRUE(channels && name && nameShown && timeShown);
    ASSERT_EQ(channels->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(channels->itemText(i), ui::TestText(QStringLiteral("Channel")) + QString::number(i + 1));
    EXPECT_EQ(name->text(), QStringLiteral("Gate"));
    EXPECT_TRUE(nameShown->isChecked());
    EXPECT_FALSE(timeShown->isChecked());

    channels->setCurrentIndex(2);
    emit channels->activated(2);
    EXPECT_EQ(name->text(), QStringLiteral("Yard"));
    EXPECT_TRUE(nameShown->isChecked());
    EXPECT_TRUE(timeShown->isChecked());

    // 13 characters of three bytes and a letter: 40 bytes, typed through
    // an input method as such text is, a character at a time. The edit
    // takes the whole characters its field holds with the zero: ten, then
    // the letter that still fits.
    const QString longName = QString::fromUtf8("监控通道名称显示测试用长名A");
    name->setFocus();
    name->selectAll();
    for (const QChar c : longName) {
        QInputMethodEvent typed;
        typed.setCommitString(QString(c));
        QApplication::sendEvent(name, &typed);
    }
    const QString kept = longName.left(10) + QLatin1Char('A');
    ASSERT_EQ(name->text(), kept);
    timeShown->click();
    // The name label is dragged from where the record puts it (300/8192 of
    // the width) to 150, 100 of the picture.
    bool placed = false;
    dialogs.place = [&](QDialog &dialog) {
        QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("m_lbName"));
        if (!label || !QTest::qWaitForWindowExposed(&dialog))
            return;
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseMove(&dialog, QPoint(150 + 4, 100 + 4 + 23));
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        placed = label->pos() == QPoint(150, 100);
        if (auto *ok = dialog.findChild<QToolButton *>(QStringLiteral("m_btnOK")))
            ok->click();
    };
    Control<QAbstractButton>(page, "m_btnSet")->click();
    EXPECT_TRUE(placed);
    const int writesBefore = Received(kConfigWriteCommand);
    QTest::mouseClick(Control<QToolButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
    EXPECT_GT(Received(kConfigWriteCommand), writesBefore);

    const QByteArray saved = second.Get(30, kTitlesBytes);
    ASSERT_EQ(saved.size(), kTitlesBytes);
    EXPECT_EQ(Word(saved, 2, kTitleNamePos), 2048);
    EXPECT_EQ(Word(saved, 2, kTitleNamePos + 4), 1820);
    EXPECT_EQ(Word(saved, 2, kTitleNamePos + 8), 77);
    EXPECT_EQ(Word(saved, 2, kTitleNamePos + 12), 88);
    EXPECT_EQ(Word(saved, 2, kTitleTimePos), 8192);
    EXPECT_EQ(Word(saved, 2, kTitleTimePos + 12), 6);
    EXPECT_EQ(saved[2 * kTitleEntry + kTitleNameShow], 1);
    EXPECT_EQ(saved[2 * kTitleEntry + kTitleTimeShow], 0);
    // The device keeps the name as typed, in UTF-8.
    const QByteArray text = saved.mid(2 * kTitleEntry + kTitleText, 64);
    EXPECT_EQ(text.left(31), kept.toUtf8());
    EXPECT_EQ(text.mid(31), QByteArray(33, '\0'));
    for (int c = 0; c < 32; ++c)
        if (c != 2) {
            EXPECT_EQ(TitleEntry(saved, c), TitleEntry(seeded, c)) << "channel " << c;
        }
    const QByteArray savedNames = second.Get(31, kNamesBytes);
    EXPECT_EQ(savedNames.left(2 * 64), names.left(2 * 64));
    // The names of the device's other channels; libLinkCore converts the
    // names of the device's channels only on a write.
    EXPECT_EQ(savedNames.mid(3 * 64, 5 * 64), names.mid(3 * 64, 5 * 64));
}

// A channel whose read fails shows the message; Save then writes nothing.
TEST_F(ChannelPagesSim, OsdPageWritesNothingForAChannelItCouldNotRead)
{
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kOsdPage));
    auto *channels = Control<QComboBox>(page, "m_cmbChannel");
    auto *name = Control<QLineEdit>(page, "m_editName");
    ASSERT_TRUE(channels && name);
    EXPECT_EQ(name->text(), QStringLiteral("Gate"));

    // The titles are sub-type 1 of the configuration read.
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 1"));
    ASSERT_TRUE(sim.WaitForTrace(" taken"));
    channels->setCurrentIndex(3);
    emit channels->activated(3);
    const QString readError = ui::TestText(QStringLiteral("Config.tip.Get param error!"));
    ASSERT_EQ(dialogs.texts, QStringList{readError});
    EXPECT_NE(name->text(), QStringLiteral("Gate"));

    const int writes = Received(kConfigWriteCommand);
    const int nameWrites = Received(kNameBlockWriteCommand);
    name->setText(QStringLiteral("Dock"));
    QTest::mouseClick(Control<QToolButton>(page, "m_btnSave"), Qt::LeftButton);
    const QString notRead = ui::TestText(QStringLiteral("Config.tip.%1 was not read, nothing was sent"))
                                .arg(ui::TestText(QStringLiteral("Channel")) + QStringLiteral("4"));
    EXPECT_EQ(dialogs.texts, (QStringList{readError, notRead}));
    EXPECT_EQ(Received(kConfigWriteCommand), writes);
    EXPECT_EQ(Received(kNameBlockWriteCommand), nameWrites);
}

// The encode records of libLinkCore's id 19: 396 bytes a channel, three
// streams of 132 bytes.
constexpr int kEncodeEntry = 396;
constexpr int kEncodeBytes = kEncodeEntry * 32;
constexpr int kStreamBytes = 132;
constexpr int kPalD1Pixels = 405504;

void PutStream(QByteArray &records, int channel, int stream, std::initializer_list<int32_t> words, bool video)
{
    PutWords(records, 0, channel * kEncodeEntry + stream * kStreamBytes, words);
    records[channel * kEncodeEntry + stream * kStreamBytes + 40] = video ? 1 : 0;
}

QStringList Items(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

class EncodePageSim : public ChannelPagesSim {
protected:
    void Arrange() override
    {
        // The device's encode ability: power for one PAL D1 stream at 25
        // frames, every resolution by default, a main bit-rate budget of 3000.
        QByteArray ability(3028, '\0');
        PutWords(ability, 0, 0, {25 * kPalD1Pixels});
        PutWords(ability, 0, 408, {0x7FFFF});
        PutWords(ability, 0, 592, {3000});
        QFile file(m_dir.filePath(QStringLiteral("encode.ability")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(ability) == ability.size());
        file.close();
        simArgs.push_back("--ability");
        simArgs.push_back("1:" + file.fileName().toStdString());
    }

    // Channel 1's main stream D1 at 25 frames, its sub stream CIF off, the
    // other channels without video; a third stream block to recognise.
    QByteArray SeedEncode()
    {
        QByteArray records = second.Get(19, kEncodeBytes);
        if (records.size() != kEncodeBytes)
            return QByteArray();
        records.fill('\0');
        PutStream(records, 0, 0, {0, 0, 0, 4, 25, 1536, 25}, true);
        PutStream(records, 0, 1, {0, 3, 0, 4, 25, 512, 25}, false);
        PutStream(records, 0, 2, {0x5A5A, 7}, true);
        for (int c = 1; c < 32; ++c)
            PutStream(records, c, 0, {0, 3, 0, 4, 25, 512, 25}, false);
        return second.Set(19, records) ? second.Get(19, kEncodeBytes) : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(EncodePageSim, EncodePageShowsThePowerLeftAndSavesAllChannels)
{
    QByteArray seeded;
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kEncodePage, [&] {
        seeded = SeedEncode();
        ASSERT_EQ(seeded.size(), kEncodeBytes);
    }));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
    auto *channels = Control<QComboBox>(page, "m_cmbChannel");
    auto *resolutions = Control<QComboBox>(page, "m_cmbFramesize");
    auto *rates = Control<QComboBox>(page, "m_cmbFps");
    auto *bitRates = Control<QComboBox>(page, "m_cmbBitRate");
    auto *subVideo = Control<QCheckBox>(page, "m_ckVideo_2");
    auto *interval = Control<QLineEdit>(page, "m_editISecond");
    ASSERT_TRUE(channels && resolutions && rates && bitRates && subVideo && interval);
    EXPECT_EQ(channels->count(), 5);
    EXPECT_EQ(channels->itemText(4), ui::TestText(QStringLiteral("Config.All")));
    EXPECT_EQ(resolutions->currentText(), QStringLiteral("D1(704x576)"));
    EXPECT_EQ(rates->count(), 25);
    // The budget of 3000 bounds the proposals; 1536 stays selected.
    EXPECT_EQ(Items(bitRates), (QStringList{"512", "768", "1024", "1536", "2048", "2560"}));
    EXPECT_EQ(bitRates->currentText(), QStringLiteral("1536"));

    // The sub stream on at CIF: D1 keeps 18 frames of the device's power.
    subVideo->click();
    EXPECT_EQ(rates->count(), 18);
    EXPECT_EQ(rates->currentText(), QStringLiteral("18"));

    // An empty I-frame interval is refused; nothing is written.
    const int writes = Received(kConfigWriteCommand);
    interval->clear();
    QTest::mouseClick(Control<QPushButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_EQ(dialogs.texts.back(),
              ui::TestText(QStringLiteral("Config.tip.The I frame interval is a whole number from 1 to 1000")));
    EXPECT_EQ(Received(kConfigWriteCommand), writes);

    QTest::keyClicks(interval, QStringLiteral("50"));
    QTest::mouseClick(Control<QPushButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 2);
    EXPECT_EQ(dialogs.texts.back(), ui::TestText(QStringLiteral("Error.SaveSuccess")));
    QByteArray saved = second.Get(19, kEncodeBytes);
    ASSERT_EQ(saved.size(), kEncodeBytes);
    EXPECT_EQ(Word(saved, 0, 16), 18);       // main frame rate
    EXPECT_EQ(Word(saved, 0, 24), 50);       // main I-frame interval
    EXPECT_EQ(saved[kStreamBytes + 40], 1);  // sub video
    EXPECT_EQ(saved.mid(kEncodeEntry), seeded.mid(kEncodeEntry));
    EXPECT_EQ(saved.mid(2 * kStreamBytes, kStreamBytes), seeded.mid(2 * kStreamBytes, kStreamBytes));

    // The all-channels entry: every record gets the whole view, the third
    // stream of channel 1 included.
    channels->setCurrentIndex(4);
    emit channels->activated(4);
    QTest::mouseClick(Control<QPushButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 3);
    EXPECT_EQ(dialogs.texts.back(), ui::TestText(QStringLiteral("Error.SaveSuccess")));
    saved = second.Get(19, kEncodeBytes);
    ASSERT_EQ(saved.size(), kEncodeBytes);
    for (int c = 1; c < 32; ++c)
        EXPECT_EQ(saved.mid(c * kEncodeEntry, kEncodeEntry), saved.left(kEncodeEntry)) << "channel " << c;
    EXPECT_EQ(saved.mid(2 * kStreamBytes, kStreamBytes), seeded.mid(2 * kStreamBytes, kStreamBytes));
}

// The video standard of the general record (id 18) chooses the lists.
TEST_F(EncodePageSim, NtscDeviceGetsItsLabelsAndThirtyFrames)
{
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kEncodePage, [&] {
        ASSERT_EQ(SeedEncode().size(), kEncodeBytes);
        QByteArray general = second.Get(18, 192);
        ASSERT_EQ(general.size(), 192);
        general[116] = 1;
        ASSERT_TRUE(second.Set(18, general));
    }));
    auto *resolutions = Control<QComboBox>(page, "m_cmbFramesize");
    auto *rates = Control<QComboBox>(page, "m_cmbFps");
    ASSERT_TRUE(resolutions && rates);
    EXPECT_EQ(resolutions->currentText(), QStringLiteral("D1(704x480)"));
    EXPECT_EQ(rates->count(), 30);
}

// A recorder of eight analog channels as the simulator starts it, nothing
// seeded: the page is worked as the window shows it, by mouse and keys.
class EncodePageAsShown : public ChannelPagesSim {
protected:
    void Arrange() override
    {
        simArgs = {"--device",  "dvr1",  "--channels", "8",
                   "--control", "stdin", "--stream",   wdtest::FixturePath("vcif_mulaw_B.frm")};
    }

    // Channel 1's main stream as the device holds it: frame rate and
    // I-frame interval.
    std::pair<int32_t, int32_t> MainStream() const
    {
        const QByteArray records = second.Get(19, kEncodeBytes);
        if (records.size() != kEncodeBytes)
            return {-1, -1};
        return {Word(records, 0, 16), Word(records, 0, 24)};
    }
};

TEST_F(EncodePageAsShown, AListOpensAndAChoiceAndATypedIntervalReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kEncodePage));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
    auto *rates = Control<QComboBox>(page, "m_cmbFps");
    auto *interval = Control<QLineEdit>(page, "m_editISecond");
    auto *video = Control<QCheckBox>(page, "m_ckVideo");
    auto *subVideo = Control<QCheckBox>(page, "m_ckVideo_2");
    ASSERT_TRUE(rates && interval && video && subVideo);
    const std::pair<int32_t, int32_t> before = MainStream();
    ASSERT_EQ(rates->currentText(), QString::number(before.first));

    // The main stream's video box is only shown: it looks other than the
    // sub stream's, which the operator can change, in the same state.
    ASSERT_TRUE(video->isChecked() && subVideo->isChecked());
    EXPECT_FALSE(video->isEnabled());
    EXPECT_NE(video->grab(QRect(0, 0, video->height(), video->height())).toImage(),
              subVideo->grab(QRect(0, 0, subVideo->height(), subVideo->height())).toImage());

    // The frame rate list opens under a click; a key picks the rate below.
    QTest::mouseClick(rates, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rates->view()->isVisible(); })) << "the list does not open";
    QTest::keyClick(rates->view(), Qt::Key_Up);
    QTest::keyClick(rates->view(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !rates->view()->isVisible(); }));
    const int rate = before.first - 1;
    EXPECT_EQ(rates->currentText(), QString::number(rate));

    // The interval as typed.
    QTest::mouseClick(interval, Qt::LeftButton);
    QTest::keyClick(interval, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(interval, QStringLiteral("80"));
    EXPECT_EQ(interval->text(), QStringLiteral("80"));

    QTest::mouseClick(Control<QPushButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_EQ(dialogs.texts.back(), ui::TestText(QStringLiteral("Error.SaveSuccess")));
    EXPECT_EQ(MainStream(), std::make_pair(int32_t(rate), int32_t(80)));

    // Edits not saved are replaced by what the device holds.
    QTest::mouseClick(interval, Qt::LeftButton);
    QTest::keyClick(interval, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(interval, QStringLiteral("7"));
    QTest::mouseClick(Control<QPushButton>(page, "m_btnRefresh"), Qt::LeftButton);
    EXPECT_EQ(interval->text(), QStringLiteral("80"));
    EXPECT_EQ(rates->currentText(), QString::number(rate));
    EXPECT_EQ(dialogs.texts.size(), 1) << dialogs.texts.join('\n').toStdString();
}

// The serial records of libLinkCore's ids 21 (PTZ lines) and 83 (RS-485):
// 60 bytes a channel, the protocol name first.
constexpr int kSerialEntry = 60;
constexpr int kSerialBytes = kSerialEntry * 32;

void PutSerial(QByteArray &records, int channel, const char *protocol, std::initializer_list<int32_t> fromAddress)
{
    char *e = records.data() + channel * kSerialEntry;
    std::memset(e, 0, 32);
    std::memcpy(e, protocol, std::strlen(protocol));
    PutWords(records, 0, channel * kSerialEntry + 32, fromAddress);
}

class PtzPageSim : public ChannelPagesSim {
protected:
    void Arrange() override
    {
        const struct {
            const char *subType;
            const char *names;
        } lists[] = {{"6", "NONE\nDH-SD1\nPELCOD\n"}, {"12", "NONE\nPELCOD\n"}};
        for (const auto &list : lists) {
            QFile file(m_dir.filePath(QLatin1String(list.subType)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(list.names) > 0);
            file.close();
            simArgs.push_back("--ability");
            simArgs.push_back(std::string(list.subType) + ":" + file.fileName().toStdString());
        }
    }

    // Channel 1's PTZ line at baud 600, which no item carries; the RS-485
    // port's entry 0.
    bool Seed()
    {
        QByteArray lines = second.Get(21, kSerialBytes);
        QByteArray port = second.Get(83, kSerialBytes);
        if (lines.size() != kSerialBytes || port.size() != kSerialBytes)
            return false;
        // address, padding, control mode, data bits, stop bits, parity, baud
        for (int c = 0; c < 32; ++c) {
            PutSerial(lines, c, "PELCOD", {c + 1, 0, 1, 8, 1, 0, 9600});
            PutSerial(port, c, "NONE", {10, 0, 0, 8, 1, 0, 9600});
        }
        PutSerial(lines, 0, "PELCOD", {5, 0, 1, 8, 1, 2, 600});
        return second.Set(21, lines) && second.Set(83, port);
    }

    QTemporaryDir m_dir;
};

TEST_F(PtzPageSim, PtzPageKeepsWhatTheListsLackAndWritesBothRecords)
{
    QByteArray lines;
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kPtzPage, [&] {
        ASSERT_TRUE(Seed());
        lines = second.Get(21, kSerialBytes);
    }));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
    auto *mode = Control<QComboBox>(page, "m_cmbControlMode");
    auto *protocol = Control<QComboBox>(page, "m_cmbProtocol");
    auto *protocol485 = Control<QComboBox>(page, "m_cmbProtocle_485");
    auto *baud = Control<QComboBox>(page, "m_cmbbotel");
    auto *address = Control<QLineEdit>(page, "m_edAddress");
    auto *address485 = Control<QLineEdit>(page, "m_edAddress_485");
    ASSERT_TRUE(mode && protocol && protocol485 && baud && address && address485);
    // "DH-SD1" offered: the control mode shows; the serial line's list.
    EXPECT_TRUE(mode->isVisibleTo(page));
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(Items(protocol), (QStringList{"NONE", "PELCOD"}));
    EXPECT_EQ(protocol->currentText(), QStringLiteral("PELCOD"));
    EXPECT_EQ(Items(protocol485), (QStringList{"NONE", "PELCOD"}));
    EXPECT_EQ(baud->currentText(), QStringLiteral("600"));
    EXPECT_EQ(address->text(), QStringLiteral("5"));
    EXPECT_EQ(address485->text(), QStringLiteral("10"));

    address->setText(QStringLiteral("7"));
    address485->setText(QStringLiteral("11"));
    QTest::mouseClick(Control<QToolButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
    const QByteArray saved = second.Get(21, kSerialBytes);
    ASSERT_EQ(saved.size(), kSerialBytes);
    EXPECT_EQ(Word(saved, 0, 32), 7);
    EXPECT_EQ(Word(saved, 0, 56), 600);
    EXPECT_EQ(Word(saved, 0, 52), 2);
    EXPECT_EQ(Word(saved, 0, 40), 1);
    EXPECT_EQ(saved.left(6), QByteArray("PELCOD"));
    EXPECT_EQ(saved.mid(kSerialEntry), lines.mid(kSerialEntry));
    EXPECT_EQ(Word(second.Get(83, kSerialBytes), 0, 32), 11);

    // The device refuses the RS-485 read: told, and Save leaves its record,
    // sends the PTZ lines and says they were saved and it was not sent.
    ASSERT_TRUE(sim.Command("dvr1 refuse 1042 60"));
    ASSERT_TRUE(sim.WaitForTrace(" taken"));
    QTest::mouseClick(Control<QToolButton>(page, "m_btnRefresh"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 2);
    EXPECT_EQ(dialogs.texts.back(), ui::TestText(QStringLiteral("Config.tip.Get param error!")));
    address485->setText(QStringLiteral("12"));
    address->setText(QStringLiteral("8"));
    QTest::mouseClick(Control<QToolButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts.size(), 3);
    EXPECT_EQ(dialogs.texts.back(), ui::TestText(QStringLiteral("Config.Ptz.PTZ saved, serial port not read")));
    ASSERT_TRUE(sim.Command("dvr1 lift 1042 60"));
    EXPECT_EQ(Word(second.Get(83, kSerialBytes), 0, 32), 11);
    EXPECT_EQ(Word(second.Get(21, kSerialBytes), 0, 32), 8);
}

class DecodePageSim : public ChannelPagesSim {
protected:
    void Arrange() override
    {
        // A hybrid recorder, whose firmware date is Jalali: 1393-02-11 is
        // 2014-05-01, the first day it may search.
        for (const char *arg : {"--type", "3", "--build-date", "1393-02-11", "--remote-devices", "3"})
            simArgs.push_back(arg);
    }
};

// libLinkCore's record 79 as the device keeps it: one entry per digital
// channel, each a header and a list of remote devices.
constexpr int kLinkDigitalEntry = 2296;
constexpr int kLinkDigitalBytes = kLinkDigitalEntry * 32;
constexpr int kLinkDigitalEnable = 0;
constexpr int kLinkDigitalCount = 20;
constexpr int kLinkRemoteFirst = 24;
constexpr int kLinkRemoteBytes = 284;
constexpr int kLinkRemoteUser = 1;
constexpr int kLinkRemotePassword = 65;
constexpr int kLinkRemoteAddress = 129;
constexpr int kLinkRemotePort = 200;
constexpr int kLinkRemoteName = 212;

int LinkRemoteAt(int channel, int device, int offset)
{
    return channel * kLinkDigitalEntry + kLinkRemoteFirst + device * kLinkRemoteBytes + offset;
}

void PutLinkText(QByteArray &record, int at, const char *text)
{
    std::memcpy(record.data() + at, text, std::strlen(text));
}

QString LinkText(const QByteArray &record, int at)
{
    const QByteArray field = record.mid(at, 64);
    return QString::fromUtf8(field.left(field.indexOf('\0') < 0 ? 64 : field.indexOf('\0')));
}

int32_t LinkWord(const QByteArray &record, int at)
{
    int32_t word = 0;
    std::memcpy(&word, record.constData() + at, sizeof word);
    return word;
}

TEST_F(DecodePageSim, DecodePageAddsASearchedCameraAndSavesItsChannel)
{
    // The first digital channel holds one remote device; every other entry
    // holds bytes the save must leave alone.
    QByteArray seeded;
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kDecodePage, [&] {
        QByteArray digital = second.Get(79, kLinkDigitalBytes);
        ASSERT_EQ(digital.size(), kLinkDigitalBytes);
        for (int i = kLinkDigitalEntry; i < kLinkDigitalBytes; ++i)
            digital[i] = static_cast<char>((i * 37 + 11) & 0x7F);
        for (int channel = 1; channel < 32; ++channel)
            std::memset(digital.data() + channel * kLinkDigitalEntry + kLinkDigitalCount, 0, 4);
        const int32_t one = 1;
        std::memcpy(digital.data() + kLinkDigitalEnable, &one, 4);
        std::memcpy(digital.data() + kLinkDigitalCount, &one, 4);
        PutLinkText(digital, LinkRemoteAt(0, 0, kLinkRemoteName), "Porch");
        PutLinkText(digital, LinkRemoteAt(0, 0, kLinkRemoteAddress), "10.1.1.7");
        ASSERT_TRUE(second.Set(79, digital));
        seeded = second.Get(79, kLinkDigitalBytes);
        ASSERT_EQ(seeded.size(), kLinkDigitalBytes);
    }));
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
    auto *channels = Control<QComboBox>(page, "m_cmbDecChannel");
    auto *enable = Control<QCheckBox>(page, "m_ckDec");
    auto *list = Control<QTableWidget>(page, "m_tabDecGropList");
    ASSERT_TRUE(channels && enable && list);
    QStringList items;
    for (int i = 0; i < channels->count(); ++i)
        items << channels->itemText(i);
    const QString channel = ui::TestText(QStringLiteral("Channel"));
    EXPECT_EQ(items, (QStringList{channel + "5", channel + "6", channel + "7", channel + "8",
                                  ui::TestText(QStringLiteral("Config.All"))}));
    if (!enable->isChecked())
        enable->click();
    ASSERT_TRUE(list->isEnabled());
    const int rows = list->rowCount();

    QString proposed;
    QStringList filled;
    int found = -1;
    dialogs.digital = [&](QDialog &dialog) {
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("m_editDevName"));
        auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("m_editISecond"));
        auto *port = dialog.findChild<QLineEdit *>(QStringLiteral("m_editchnport"));
        auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("m_editUser"));
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("m_editPassword"));
        auto *status = dialog.findChild<QLabel *>(QStringLiteral("m_search"));
        auto *cameras = dialog.findChild<QTableWidget *>(QStringLiteral("m_tabChnGropList"));
        auto *search = dialog.findChild<QAbstractButton *>(QStringLiteral("m_btnSearch"));
        if (!name || !address || !port || !user || !password || !status || !cameras || !search)
            return;
        proposed = name->text();
        search->click();
        const QString finished = ui::TestText(QStringLiteral("DigitalChannel.SearchFinish"));
        if (!WaitFor([&] { return status->text() == finished; }, 60000))
            return;
        found = cameras->rowCount();
        emit cameras->cellClicked(1, 0);
        filled = {address->text(), port->text(), user->text(), password->text()};
        if (auto *ok = dialog.findChild<QToolButton *>(QStringLiteral("m_btnDevSave")))
            ok->click();
    };
    Control<QAbstractButton>(page, "m_btnsaveGrp")->click();
    EXPECT_EQ(proposed, QStringLiteral("chConfig%1").arg(rows + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(found, 3);
    EXPECT_EQ(filled, (QStringList{"192.168.1.101", "80", "admin", "cam2"}));
    ASSERT_EQ(list->rowCount(), rows + 1);
    EXPECT_EQ(list->item(rows, 3)->text(), QStringLiteral("192.168.1.101"));

    const int writes = Received(kConfigWriteCommand);
    QTest::mouseClick(Control<QToolButton>(page, "m_btnSave"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
    EXPECT_GT(Received(kConfigWriteCommand), writes);

    // The device holds the channel's two devices, the others' entries as seeded.
    const QByteArray stored = second.Get(79, kLinkDigitalBytes);
    ASSERT_EQ(stored.size(), kLinkDigitalBytes);
    EXPECT_EQ(LinkWord(stored, kLinkDigitalEnable), 1);
    EXPECT_EQ(LinkWord(stored, kLinkDigitalCount), 2);
    EXPECT_EQ(LinkText(stored, LinkRemoteAt(0, 0, kLinkRemoteName)), QStringLiteral("Porch"));
    EXPECT_EQ(LinkText(stored, LinkRemoteAt(0, 0, kLinkRemoteAddress)), QStringLiteral("10.1.1.7"));
    EXPECT_EQ(LinkText(stored, LinkRemoteAt(0, 1, kLinkRemoteName)), proposed);
    EXPECT_EQ((QStringList{LinkText(stored, LinkRemoteAt(0, 1, kLinkRemoteAddress)),
                           QString::number(LinkWord(stored, LinkRemoteAt(0, 1, kLinkRemotePort))),
                           LinkText(stored, LinkRemoteAt(0, 1, kLinkRemoteUser)),
                           LinkText(stored, LinkRemoteAt(0, 1, kLinkRemotePassword))}),
              filled);
    EXPECT_TRUE(stored.mid(kLinkDigitalEntry) == seeded.mid(kLinkDigitalEntry)) << "other channels' entries changed";

    // The device gives it back to a new window.
    ASSERT_NO_FATAL_FAILURE(ShowPage(kDecodePage));
    list = Control<QTableWidget>(page, "m_tabDecGropList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), rows + 1);
    EXPECT_EQ(list->item(rows, 1)->text(), proposed);
    EXPECT_EQ(list->item(rows, 3)->text(), QStringLiteral("192.168.1.101"));
    EXPECT_TRUE(Control<QCheckBox>(page, "m_ckDec")->isChecked());
}

// A recorder whose Jalali build date falls a day before May 2014 is not
// asked to search.
class EarlyDecodePageSim : public ChannelPagesSim {
protected:
    void Arrange() override
    {
        for (const char *arg : {"--type", "3", "--build-date", "1393-02-10"})
            simArgs.push_back(arg);
    }
};

constexpr int kRemoteSearchCommand = 1700;

TEST_F(EarlyDecodePageSim, RecorderBuiltBeforeMay2014IsNotAskedToSearch)
{
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kDecodePage));
    // The first channel enabled, so that the list takes devices.
    auto *enable = Control<QCheckBox>(page, "m_ckDec");
    ASSERT_NE(enable, nullptr);
    if (!enable->isChecked())
        enable->click();
    QString status;
    dialogs.digital = [&](QDialog &dialog) {
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_search"));
        auto *search = dialog.findChild<QAbstractButton *>(QStringLiteral("m_btnSearch"));
        if (!label || !search)
            return;
        search->click();
        const QString failed = ui::TestText(QStringLiteral("DigitalChannel.SearchFailed"));
        WaitFor([&] { return label->text() == failed; }, 60000);
        status = label->text();
        if (auto *cancel = dialog.findChild<QToolButton *>(QStringLiteral("m_btnDevCancel")))
            cancel->click();
    };
    Control<QAbstractButton>(page, "m_btnsaveGrp")->click();
    EXPECT_EQ(status, ui::TestText(QStringLiteral("DigitalChannel.SearchFailed")));
    EXPECT_EQ(Received(kRemoteSearchCommand), 0);
}

// The simulator's own PTZ list, without "DH-SD1" or "NONE".
class PtzPageSimPlainList : public ChannelPagesSim {
};

TEST_F(PtzPageSimPlainList, PtzPageWithoutDhSd1HidesTheControlMode)
{
    ASSERT_NO_FATAL_FAILURE(OpenPageOf(kPtzPage, [&] {
        QByteArray lines = second.Get(21, kSerialBytes);
        ASSERT_EQ(lines.size(), kSerialBytes);
        // Channel 1 on the serial line with "SAMSUNG", channel 2 coaxial.
        PutSerial(lines, 0, "SAMSUNG", {1, 0, 1, 8, 1, 0, 9600});
        PutSerial(lines, 1, "PELCOD", {2, 0, 0, 8, 1, 0, 9600});
        ASSERT_TRUE(second.Set(21, lines));
    }));
    auto *mode = Control<QComboBox>(page, "m_cmbControlMode");
    auto *protocol = Control<QComboBox>(page, "m_cmbProtocol");
    auto *channels = Control<QComboBox>(page, "m_cmbChannel");
    ASSERT_TRUE(mode && protocol && channels);
    EXPECT_FALSE(mode->isVisibleTo(page));
    EXPECT_EQ(Items(protocol), (QStringList{"PELCOD", "PELCOP", "SAMSUNG", "PANASONIC"}));
    EXPECT_EQ(protocol->currentText(), QStringLiteral("SAMSUNG"));
    // Coaxial without "NONE" offered: only the entry's own name, kept.
    channels->setCurrentIndex(1);
    emit channels->activated(1);
    EXPECT_EQ(Items(protocol), QStringList{"PELCOD"});
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
}

// A device nobody has set up yet: each analog channel's PTZ line and the
// RS-485 port show a working line, on protocols of the device's own lists.
TEST_F(PtzPageSimPlainList, PtzPageShowsTheFactorySetUp)
{
    LibraryDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
    QWidget *page = OpenPage(RemoteConfigWindow(), "Config.SystemCfg", "Config.PTZCfg", "CPtzCfgWidget");
    ASSERT_NE(page, nullptr);
    auto *channels = Control<QComboBox>(page, "m_cmbChannel");
    ASSERT_NE(channels, nullptr);
    const struct {
        const char *protocol, *address, *baud, *data, *stop, *parity;
        QStringList protocols;
    } sides[] = {
        {"m_cmbProtocol", "m_edAddress", "m_cmbbotel", "m_cmbNumber", "m_cmbStop", "m_cmbCheck",
         {"PELCOD", "PELCOP", "SAMSUNG", "PANASONIC"}},
        {"m_cmbProtocle_485", "m_edAddress_485", "m_cmbbotel_485", "m_cmbNumber_485", "m_cmbStop_485",
         "m_cmbCheck_485", {"PELCOD", "PELCOP"}},
    };
    ASSERT_EQ(channels->count(), 5) << "four analog channels and all";
    for (int channel = 0; channel < 4; ++channel) {
        channels->setCurrentIndex(channel);
        emit channels->activated(channel);
        for (const auto &side : sides) {
            SCOPED_TRACE(std::string(side.protocol) + " of channel " + std::to_string(channel + 1));
            auto *protocol = Control<QComboBox>(page, side.protocol);
            auto *address = Control<QLineEdit>(page, side.address);
            ASSERT_TRUE(protocol && address);
            EXPECT_EQ(Items(protocol), side.protocols);
            EXPECT_EQ(protocol->currentText(), QStringLiteral("PELCOD"));
            EXPECT_EQ(address->text(), QStringLiteral("1"));
            EXPECT_EQ(Control<QComboBox>(page, side.baud)->currentText(), QStringLiteral("9600"));
            EXPECT_EQ(Control<QComboBox>(page, side.data)->currentText(), QStringLiteral("8"));
            EXPECT_EQ(Control<QComboBox>(page, side.stop)->currentText(), QStringLiteral("1"));
            EXPECT_EQ(Control<QComboBox>(page, side.parity)->currentText(),
                      ui::TestText(QStringLiteral("Config.Ptz.No Check")));
        }
    }
    EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
}

} // namespace channel_pages_sim
