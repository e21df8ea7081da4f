/*
 * Stores the channel names and talk formats reported for a device id and reads them back, singly
 * and as whole records. Positions out of range, unknown devices and forgotten ones must give an
 * empty name or -1.
 */
#include "DeviceReports.h"
#include "FixedText.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DeviceReports, ChannelNamesByPosition)
{
    CDeviceReports reports;
    EXPECT_TRUE(reports.ChannelName(5, 0).isEmpty());

    RQ_CHANNELNAME_CFG names {};
    for (int i = 0; i < RQ_CHANNELNAME_MAX; ++i) {
        names.entries[i].channel = 31 - i; // by position, not by this number
        FixedText::Copy(names.entries[i].name, QStringLiteral("Kanal %1 ü").arg(i).toUtf8());
    }
    // This name fills its whole field, so reading has to stop at the field's end, after 128
    // characters.
    std::memset(names.entries[31].name, 'x', sizeof names.entries[31].name); // no terminator
    reports.SetChannelNames(5, names);
    EXPECT_EQ(reports.ChannelName(5, 2), QStringLiteral("Kanal 2 ü"));
    EXPECT_EQ(reports.ChannelName(5, 31), QString(128, QLatin1Char('x')));
    EXPECT_TRUE(reports.ChannelName(5, 32).isEmpty());
    EXPECT_TRUE(reports.ChannelName(5, -1).isEmpty());
    RQ_CHANNELNAME_CFG copy {};
    ASSERT_EQ(reports.ChannelNames(5, copy), 0);
    EXPECT_EQ(std::memcmp(&copy, &names, sizeof copy), 0);

    reports.ForgetDevice(5);
    EXPECT_EQ(reports.ChannelNames(5, copy), -1);
    EXPECT_TRUE(reports.ChannelName(5, 2).isEmpty());
}

TEST(DeviceReports, TalkFormatFallsBackToTheFirstReported)
{
    CDeviceReports reports;
    RQ_TALKDECODE_INFO format;
    EXPECT_EQ(reports.TalkFormat(3, 2, format), -1);

    RQ_TALKFORMAT_LIST list {};
    list.count = 2;
    list.formats[0] = {1, 16, 8000, 0};
    list.formats[1] = {2, 16, 16000, 0};
    reports.SetTalkFormats(3, list);
    ASSERT_EQ(reports.TalkFormat(3, 2, format), 0);
    EXPECT_EQ(format.sampleRate, 16000);
    // Type 9 was not reported, so the first entry, type 1, is the answer; type 2 above was an
    // exact match.
    ASSERT_EQ(reports.TalkFormat(3, 9, format), 0);
    EXPECT_EQ(format.codingType, 1);

    // The old entries are still in the array, but with a count of 0 there is nothing to fall back
    // to.
    list.count = 0;
    reports.SetTalkFormats(3, list);
    EXPECT_EQ(reports.TalkFormat(3, 1, format), -1);

    // A count beyond the list never reads past its 68 entries.
    list.count = 1000000;
    // Index 67 is the last entry, so finding type 5 shows that the count is cut to 68 and no
    // lower.
    list.formats[67] = {5, 8, 8000, 0};
    reports.SetTalkFormats(3, list);
    ASSERT_EQ(reports.TalkFormat(3, 5, format), 0);
    EXPECT_EQ(format.bitsPerSample, 8);
    RQ_TALKFORMAT_LIST copy {};
    EXPECT_EQ(reports.TalkFormats(3, copy), 0);
    EXPECT_EQ(reports.TalkFormats(4, copy), -1);
}
