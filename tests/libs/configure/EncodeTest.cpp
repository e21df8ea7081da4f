// The encode page over the scripted host, opened from the navigation: lists
// bound by the device's power, masks and budget, the proposed bit rates, the
// all-channels record, copy and paste, and input that is refused.
#include "ConfTestHost.h"
#include "EncodeCfgWidget.h"

#include "Configure.h"
#include "ui_EncodeCfgWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// Pixels of one PAL frame: 704 x 576 = 405504 for D1 and 352 x 288 = 101376 for CIF, a quarter of
// it. The tests count the device's power in pixels per second, so a stream costs its frame's
// pixels times its frame rate, and 25 * kEncPalD1 pays for exactly one full-rate D1 stream.
constexpr qint64 kEncPalD1 = 405504;
constexpr qint64 kEncPalCif = 101376;

// Builds one stream from an all-zero record, so fields without a parameter, the reserved bytes
// among them, start at 0. A control of 0 is a constant bit rate and 1 a variable one, where the
// quality counts. The resolution is an index: 0 is D1, 3 is CIF.
RQ_MEDIA_FORMAT_2 EncStream(int resolution, int frameRate, int control, int quality, int bitRate, int interval,
                            bool video, bool audio = false)
{
    RQ_MEDIA_FORMAT_2 s = {};
    s.resolution = resolution;
    s.frameRate = frameRate;
    s.bitControl = control;
    s.quality = quality;
    s.bitRate = bitRate;
    s.iFrame = interval;
    s.video = video ? 1 : 0;
    s.audio = audio ? 1 : 0;
    return s;
}

// Keeps the list's order, so a comparison with the result checks the order and the number of
// entries as well as the texts.
QStringList EncItems(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Both ends are included: 1 to 25 gives 25 entries. A range whose end lies below its start gives
// an empty list.
QStringList EncNumbers(int from, int to)
{
    QStringList numbers;
    for (int i = from; i <= to; ++i)
        numbers << QString::number(i);
    return numbers;
}

// The window over the scripted host; the device's ability, records, general
// record and summary are set before Open(). Saves of code 50 keep the whole
// buffer.
struct EncPageFixture : ::testing::Test {
    ConfTestHost host;
    ConfModalScript boxes;
    ConfTestWindow window;
    RQ_SDK_CONFIG_EncodeAbility ability = {};
    RQ_CONFIG_ENCODE records[kEncChannels] = {};

    // The defaults leave room on purpose: the power pays for about 246 D1 frames a second, and
    // four full-rate D1 streams take 100. The mask 0x7FFFF sets bits 0 to 18. A test about a limit
    // lowers the value it needs before it calls Open().
    void SetUp() override
    {
        host.wholeRecords = true;
        host.SetAbility({0, 2});
        ability.totalPower = 100000000;
        ability.defaultResMask = 0x7FFFF;
        ability.bitRateBudget = 0;
        Summary(4, 0, 4);
        Standard(false);
    }

    // The digital count comes before the audio count, and both are plain ints, so swapped
    // arguments compile unnoticed. Digital channels are part of the total: 4 channels with 4
    // digital leave no analog one.
    void Summary(int channels, int digital, int audio)
    {
        host.SetSummary({{ConfFact::Channels, channels},
                         {ConfFact::AudioChannels, audio},
                         {ConfFact::DigitalChannels, digital}});
    }
    void Standard(bool ntsc)
    {
        QByteArray general(kGeneralRecordBytes, '\0');
        // Byte 116 of the general record selects the video standard: 1 is NTSC, 0 is PAL.
        general[116] = ntsc ? 1 : 0;
        host.records[{47, -1}] = general;
    }

    // The device's state into the host, then the system settings group and
    // the page's navigation button.
    CEncodeCfgWidget *Open()
    {
        // The byte arrays are copies of the fixture's members. A test that changes the ability or
        // the records after this must call Open() again for the host to hold the new values.
        host.records[{110, 2}] = QByteArray(reinterpret_cast<const char *>(&ability), sizeof ability);
        const QByteArray all(reinterpret_cast<const char *>(records), sizeof records);
        // The same full array is stored under -1, the key for all channels, and under each single
        // channel, so a record read by either key holds the entries of all channels.
        host.records[{50, -1}] = all;
        for (int c = 0; c < kEncChannels; ++c)
            host.records[{50, c}] = all;
        // The refresh and the opening come last, so that whatever they read from the host is
        // already the state set by this test.
        Configure_Refresh();
        return ConfOpenPage<CEncodeCfgWidget>(1, 50);
    }
    // A channel's entry in the last save of code 50.
    const RQ_CONFIG_ENCODE &Saved(int channel) const
    {
        // The index steps over whole channel records, which works only because wholeRecords makes
        // the host keep the complete buffer of a save. A save must have been made before this is
        // called.
        return reinterpret_cast<const RQ_CONFIG_ENCODE *>(host.LastSet(50).constData())[channel];
    }
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand. The index is set first, so that a slot reading the list finds the new entry.
    // The signal goes out even if the index was current already.
    static void Pick(QComboBox *list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void PickText(QComboBox *list, const QString &text)
    {
        // The text must match an entry exactly. For a missing one findText() gives -1, which
        // clears the selection and is still sent as activated(-1).
        Pick(list, list->findText(text));
    }
};

} // namespace

TEST(EncodeRates, ProposedRatesAsATable)
{
    ConfTestHost host;
    ConfTestWindow window;
    // The expected rates are a table value scaled by (frames x interval + 10) over the same sum at
    // the standard's full frame rate. For PAL, 12 frames and interval 2 that is (24 + 10) / (50 +
    // 10), so 1536 becomes 870, the fraction dropped. At the full frame rate the factor is 1
    // whatever the interval. For NTSC, 15 frames and interval 1 it is 25 / 40, so 1024 becomes
    // 640.
    const struct {
        bool ntsc;
        int resolution, column, frameRate, interval, rate;
    } cases[] = {
        {false, 0, 3, 12, 2, 870},  // 1536 x 34 / 60
        {false, 0, 3, 25, 2, 1536}, {false, 0, 3, 25, 1, 1536}, {false, 14, 5, 25, 50, 8192},
        {false, 0, 2, 10, 2, 512},  // 1024 x 30 / 60
        {true, 3, 0, 30, 7, 64},    {true, 3, 5, 15, 1, 1024 * 25 / 40},
        {false, 19, 0, 25, 1, 0},   // no table row
        {false, 0, 6, 25, 1, 0},    // no table column
    };
    for (const auto &c : cases) {
        host.SetSummary({{ConfFact::Channels, 1}});
        QByteArray general(kGeneralRecordBytes, '\0');
        general[116] = c.ntsc ? 1 : 0;
        host.records[{47, -1}] = general;
        Configure_Refresh();
        // Each case builds its own page, after the refresh, so that it starts from that case's
        // video standard. The page is made directly, not through the navigation, as only its
        // calculation is wanted.
        CEncodeCfgWidget page(g_configWidget, 50);
        EXPECT_EQ(page.ProposedRate(c.resolution, c.column, c.frameRate, c.interval), c.rate)
            << c.resolution << " " << c.column << " " << c.frameRate << " " << c.interval;
    }
}

TEST_F(EncPageFixture, VideoStandardsGiveTheirLabelsAndFrameRates)
{
    for (bool ntsc : {false, true}) {
        Standard(ntsc);
        records[0].stream[0] = EncStream(0, 25, 0, 4, 1536, 25, true);
        CEncodeCfgWidget *page = Open();
        ASSERT_NE(page, nullptr);
        const Ui_CEncodeCfgWidget &ui = page->Form();
        EXPECT_EQ(EncItems(ui.m_cmbChannel),
                  (QStringList{"Channel1", "Channel2", "Channel3", "Channel4", "Config.All"}));
        // Opening ends with a read of all channels' records at once, under channel -1.
        EXPECT_EQ(host.calls.back(), (ConfCall{'g', 50, -1}));
        const QStringList resolutions = EncItems(ui.m_cmbFramesize);
        ASSERT_GE(resolutions.size(), 5);
        EXPECT_EQ(resolutions.mid(0, 5),
                  ntsc ? QStringList({"D1(704x480)", "HD1(704x240)", "BCIF(720x240)", "CIF(352x240)", "QCIF(176x120)"})
                       : QStringList({"D1(704x576)", "HD1(704x288)", "BCIF(720x288)", "CIF(352x288)", "QCIF(176x144)"}));
        EXPECT_EQ(EncItems(ui.m_cmbFps), EncNumbers(1, ntsc ? 30 : 25)) << ntsc;
        // Resolution 0 is D1 in both standards, but its size differs: 704 x 480 = 337920 pixels
        // for NTSC. The power a stream takes therefore depends on the standard.
        EXPECT_EQ(page->Resolution(0).pixels, ntsc ? 337920 : kEncPalD1);
        // A budget of 0 stands for 24576: the main list's ceiling.
        EXPECT_EQ(page->Ability().bitRateBudget, kEncDefaultBudget);
    }
}

// PAL, one channel, power for one D1 stream at 25 frames.
TEST_F(EncPageFixture, FrameRatesFollowThePowerTheOtherStreamLeaves)
{
    Summary(1, 0, 1);
    ability.totalPower = 25 * kEncPalD1;
    records[0].stream[0] = EncStream(0, 25, 0, 4, 1536, 25, true);
    records[0].stream[1] = EncStream(3, 25, 0, 4, 512, 25, false);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    EXPECT_EQ(EncItems(ui.m_cmbFps), EncNumbers(1, 25));
    // The sub stream's record holds 25 frames, but its video is off, so its frame rate list is
    // disabled and the main stream has the whole power.
    EXPECT_FALSE(ui.m_cmbFps_2->isEnabled());

    // The sub stream on at CIF, 25 frames: D1 keeps (25 D1 - 25 CIF) / D1.
    ui.m_ckVideo_2->setChecked(true);
    EXPECT_EQ(page->Records()[0].stream[1].video, 1);
    // The division drops the fraction: 10137600 - 2534400 leaves 7603200, which is 18.75 D1
    // frames, so 18 is the highest rate offered.
    EXPECT_EQ(EncItems(ui.m_cmbFps), EncNumbers(1, int((25 * kEncPalD1 - 25 * kEncPalCif) / kEncPalD1)));
    EXPECT_EQ(ui.m_cmbFps->count(), 18);
}

TEST_F(EncPageFixture, RateReactionsAndTheEnabledLists)
{
    // The two streams start in opposite modes, main at a constant rate and sub at a variable one,
    // so the checks on opening cover both: the rate list is enabled in the first mode, the quality
    // list in the second.
    records[0].stream[0] = EncStream(0, 25, 0, 4, 1024, 2, true);
    records[0].stream[1] = EncStream(3, 25, 1, 3, 384, 2, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    EXPECT_TRUE(ui.m_cmbBitRate->isEnabled());
    EXPECT_FALSE(ui.m_cmbMainQuality->isEnabled());
    EXPECT_FALSE(ui.m_cmbBitRate_2->isEnabled());
    EXPECT_TRUE(ui.m_cmbSubQuality->isEnabled());
    EXPECT_EQ(ui.m_cmbBitRate->currentText(), QStringLiteral("1024"));

    // CBR from 25 to 10 frames: 1024 x 60 / 60 x 30 / 60.
    PickText(ui.m_cmbFps, QStringLiteral("10"));
    EXPECT_EQ(page->Records()[0].stream[0].frameRate, 10);
    EXPECT_EQ(page->Records()[0].stream[0].bitRate, 512);
    // VBR: the proposal at the shown quality; the rate list off, quality on.
    Pick(ui.m_cmbMainControl, 1);
    EXPECT_FALSE(ui.m_cmbBitRate->isEnabled());
    EXPECT_TRUE(ui.m_cmbMainQuality->isEnabled());
    // The record's quality counts from 1 and the table's column from 0, so quality 4 is column 3.
    // The proposal is 1536 x 30 / 60 = 768; it replaces the 512 that was scaled from the
    // operator's own rate.
    EXPECT_EQ(page->Records()[0].stream[0].bitRate, page->ProposedRate(0, 3, 10, 2));
    Pick(ui.m_cmbMainQuality, 0);
    EXPECT_EQ(page->Records()[0].stream[0].quality, 1);
    // The first quality entry is stored as 1 and uses column 0, whose full rate for D1 is 512, so
    // 256 is expected.
    EXPECT_EQ(page->Records()[0].stream[0].bitRate, 512 * 30 / 60);
    // Video off: both off.
    ui.m_ckVideo_2->setChecked(false);
    // The rate list was already disabled by the variable mode. Switching the video off must
    // disable the quality list too and must not bring the rate list back.
    EXPECT_FALSE(ui.m_cmbBitRate_2->isEnabled());
    EXPECT_FALSE(ui.m_cmbSubQuality->isEnabled());
}

TEST_F(EncPageFixture, MainRatesStayWithinTheBudgetLeftBySubStreamCompanions)
{
    Summary(2, 0, 2);
    ability.bitRateBudget = 3000;
    // The sub stream's 512 is not taken off the main stream's ceiling. If it were, 3000 - 1500 -
    // 512 = 988 would be left and the expected 1024 would not be offered.
    records[0].stream[0] = EncStream(11, 25, 0, 4, 2048, 25, true);
    records[0].stream[1] = EncStream(3, 25, 0, 4, 512, 25, true);
    records[1].stream[0] = EncStream(0, 25, 0, 4, 1500, 25, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    // 3000 less channel 2's 1500: the 720 row's proposals up to 1500.
    EXPECT_EQ(EncItems(ui.m_cmbBitRate), (QStringList{"1024"}));
    // A main stream at 720 lets the sub stream use D1, HD1, CIF and QCIF only.
    EXPECT_EQ(EncItems(ui.m_cmbFramesize_2),
              (QStringList{"D1(704x576)", "HD1(704x288)", "CIF(352x288)", "QCIF(176x144)"}));
    // The sub list has no ceiling.
    EXPECT_EQ(ui.m_cmbBitRate_2->count(), 6);
    // The device's own sub-resolutions for that main resolution narrow it.
    ability.subResByMain[0][11] = 0x18;
    page = Open();
    ASSERT_NE(page, nullptr);
    // A mask bit's position is the resolution's index: 0x18 has bits 3 and 4 set, which are CIF
    // and QCIF. The page had to be opened again, as only Open() hands the changed ability to the
    // host.
    EXPECT_EQ(EncItems(page->Form().m_cmbFramesize_2), (QStringList{"CIF(352x288)", "QCIF(176x144)"}));
}

TEST_F(EncPageFixture, EvenShareAppliesAResolutionToEveryChannel)
{
    ability.evenShare = 1;
    // An even share for each of the four channels is exactly one D1 stream at 25 frames. The
    // change from CIF can therefore reach all four without lowering any frame rate.
    ability.totalPower = 4 * 25 * kEncPalD1;
    for (RQ_CONFIG_ENCODE &r : records)
        r.stream[0] = EncStream(3, 25, 0, 4, 512, 25, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    PickText(page->Form().m_cmbFramesize, QStringLiteral("D1(704x576)"));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(page->Records()[c].stream[0].resolution, 0) << c;
        EXPECT_EQ(page->Records()[c].stream[0].frameRate, 25) << c;
    }
}

TEST_F(EncPageFixture, AllChannelsSaveGivesEveryRecordTheWholeView)
{
    // Each channel gets its own marks: the frame rate, a resolution in stream 2 and a reserved
    // byte. They show afterwards whose record was saved. Entries past the fourth stay zero until
    // the save.
    for (int c = 0; c < 4; ++c) {
        records[c].stream[0] = EncStream(3, 20 + c, 0, 4, 512, 25, true);
        records[c].stream[2].resolution = 100 + c;
        records[c].stream[0].reserved28[0] = static_cast<std::uint8_t>(c);
    }
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    // Index 4 is the entry after the four channels, the one for all of them. Choosing it reads the
    // records again under channel -1.
    Pick(ui.m_cmbChannel, 4);
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 50, -1}));
    PickText(ui.m_cmbFps, QStringLiteral("7"));
    ui.m_btnSave->click();
    ASSERT_EQ(host.Count('s', 50), 1u);
    EXPECT_EQ(host.calls.back(), (ConfCall{'s', 50, -1}));
    // The loop covers the whole array, not just the four channels in use. Stream 2 and the
    // reserved byte must hold channel 1's marks, 100 and 0, since the view starts from the first
    // record; only the frame rate comes from the edit.
    for (int c = 0; c < kEncChannels; ++c) {
        EXPECT_EQ(Saved(c).stream[0].frameRate, 7) << c;
        EXPECT_EQ(Saved(c).stream[2].resolution, 100) << c;
        EXPECT_EQ(Saved(c).stream[0].reserved28[0], 0) << c;
        EXPECT_EQ(std::memcmp(&Saved(c), &Saved(0), sizeof(RQ_CONFIG_ENCODE)), 0) << c;
    }
}

TEST_F(EncPageFixture, PasteOnlyWithinThePower)
{
    // One D1 and two CIF streams are running, so 2534400 of the power is free, enough for one more
    // CIF stream. Channel 2 could use that and its own 2534400, 5068800 together, while the D1
    // copy needs 10137600.
    ability.totalPower = 25 * kEncPalD1 + 3 * 25 * kEncPalCif;
    records[0].stream[0] = EncStream(0, 25, 0, 4, 1536, 25, true);
    records[1].stream[0] = EncStream(3, 25, 0, 4, 512, 25, true);
    records[2].stream[0] = EncStream(3, 25, 0, 4, 512, 25, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    ui.m_btnCopy->click();
    // The D1 copy fits neither channel 2 (the power of two CIF streams and
    // its own) nor channel 4 (one CIF stream's power left).
    for (int channel : {1, 3}) {
        Pick(ui.m_cmbChannel, channel);
        ui.m_btnPaste->click();
        EXPECT_EQ(page->Records()[channel].stream[0].resolution, channel == 1 ? 3 : 0) << channel;
        // Resolution 0 is also D1, so for the empty channel 4 the resolution alone would look the
        // same after a paste. The video flag still at 0 is what proves that nothing was pasted.
        EXPECT_EQ(page->Records()[channel].stream[0].video, channel == 1 ? 1 : 0) << channel;
    }
    // A CIF copy fits channel 4.
    Pick(ui.m_cmbChannel, 1);
    ui.m_btnCopy->click();
    Pick(ui.m_cmbChannel, 3);
    ui.m_btnPaste->click();
    // The CIF copy needs exactly the power that is left, so a paste that uses up the last of it
    // must be accepted.
    EXPECT_EQ(page->Records()[3].stream[0].resolution, 3);
    EXPECT_EQ(page->Records()[3].stream[0].frameRate, 25);
    EXPECT_EQ(page->Records()[3].stream[0].video, 1);
    // The two refused pastes above showed no message either: a copy that does not fit leaves the
    // record as it was, silently.
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(EncPageFixture, AudioBoxesFollowTheChannelsWithAudio)
{
    Summary(4, 0, 2);
    // Every record has its audio on, so a disabled box can only come from the device's count of
    // audio channels, not from the record.
    for (RQ_CONFIG_ENCODE &r : records)
        r.stream[0] = EncStream(3, 25, 0, 4, 512, 25, true, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    // Two audio channels enable the boxes for indexes 0 and 1. Index 4 is the entry for all
    // channels and has them disabled. Going back to 0 at the end checks that they are enabled
    // again.
    const struct {
        int channel;
        bool enabled;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, false}, {0, true}};
    for (const auto &c : cases) {
        Pick(ui.m_cmbChannel, c.channel);
        EXPECT_EQ(ui.m_ckAudio->isEnabled(), c.enabled) << c.channel;
        EXPECT_EQ(ui.m_ckAudio_2->isEnabled(), c.enabled) << c.channel;
    }
}

TEST_F(EncPageFixture, BadInputIsToldAndNothingIsSent)
{
    records[0].stream[0] = EncStream(0, 25, 0, 4, 1536, 25, true);
    CEncodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CEncodeCfgWidget &ui = page->Form();
    const QString interval = QStringLiteral("Config.tip.The I frame interval is a whole number from 1 to 1000");
    // An empty text and the values just outside both ends of the range, 0 and 1001.
    for (const char *typed : {"", "0", "1001"}) {
        ui.m_editISecond->setText(QLatin1String(typed));
        ui.m_btnSave->click();
        // value() gives an empty string when no message was shown, so the check fails normally
        // where an access to the last element of an empty list would be invalid.
        EXPECT_EQ(boxes.messages.value(boxes.messages.size() - 1), interval) << typed;
    }
    EXPECT_EQ(host.Count('s', 50), 0u);
    ui.m_editISecond->setText(QStringLiteral("25"));
    ui.m_btnSave->click();
    // The counts run through the whole test: this one valid save is the 1 that the later refusals
    // must leave unchanged.
    EXPECT_EQ(host.Count('s', 50), 1u);

    // No power left for the main stream: no frame rate to send.
    ability.totalPower = 1;
    page = Open();
    ASSERT_NE(page, nullptr);
    // A power of 1 divided by the pixels of a D1 frame gives 0 frames, so the list is empty and
    // the save has no rate to take.
    EXPECT_EQ(page->Form().m_cmbFps->count(), 0);
    page->Form().m_btnSave->click();
    EXPECT_EQ(boxes.messages.back(), QStringLiteral("Config.tip.A stream with video needs a frame rate"));
    EXPECT_EQ(host.Count('s', 50), 1u);

    // A device without analog channels.
    Summary(4, 4, 0);
    // Counted before the page opens, so the check below covers both the opening and the click on
    // save: neither may read the encode records when all four channels are digital.
    const size_t gets = host.Count('g', 50);
    page = Open();
    ASSERT_NE(page, nullptr);
    page->Form().m_btnSave->click();
    EXPECT_EQ(host.Count('g', 50), gets);
    EXPECT_EQ(host.Count('s', 50), 1u);
    EXPECT_EQ(boxes.messages.back(), QStringLiteral("Config.tip.No local channel"));
}

} // namespace wdconf
