/*
 * Exercises the singleton store that keeps searches, search results, time and series playbacks and
 * SVAC decode settings by number. Values go in and come back through out parameters: most calls
 * answer 0 or -1, while the lookup by device and channel answers a bool. The tests change the
 * value they passed in or got back and read the store again, to see whether the two are separate.
 * The results' record lists are the exception: they are shared, but const.
 */
#include "PlaybackDataCenter.h"

#include <gtest/gtest.h>

namespace {

// The channel is narrowed to the record's byte: 258 would be stored as 258 - 256 = 2.
RQ_RECORD_INFO Rec(uint64_t dev, int channel)
{
    RQ_RECORD_INFO r{};
    r.deviceId = dev;
    r.channel = static_cast<uint8_t>(channel);
    return r;
}

// The list is moved into a shared const vector, so copies of the result point at one list that
// none of them can change.
RQ_Record_Result_Info Result(std::vector<RQ_RECORD_INFO> records, int batch = 0)
{
    RQ_Record_Result_Info result;
    result.batch = batch;
    result.count = 999; // the store counts the list itself
    result.records = std::make_shared<const std::vector<RQ_RECORD_INFO>>(std::move(records));
    return result;
}

class PlaybackStoreTest : public ::testing::Test {
protected:
    // Dropped before the test too, so that nothing left in the singleton by another test in the
    // process answers for an id used here.
    void SetUp() override { CPlaybackDataCenter::Uninstance(); }
    void TearDown() override { CPlaybackDataCenter::Uninstance(); }
    CPlaybackDataCenter &Store() { return *CPlaybackDataCenter::Instance(); }
};

} // namespace

TEST_F(PlaybackStoreTest, SearchesAndResultsByQueryId)
{
    RQ_QUERY_RECORD query{};
    query.deviceId = 5;
    query.beginTime = 100;
    EXPECT_EQ(Store().AddQueryInfo(3, query), 0);
    EXPECT_EQ(Store().UpdateQueryInfo(3, 250), 0);
    EXPECT_EQ(Store().UpdateQueryInfo(4, 250), -1);
    RQ_QUERY_RECORD out{};
    ASSERT_EQ(Store().GetQueryInfo(3, out), 0);
    // The update moved the begin time from 100 to 250 and left the device as it was added.
    EXPECT_EQ(out.beginTime, 250);
    EXPECT_EQ(out.deviceId, 5u);
    EXPECT_EQ(Store().EraseQueryInfo(3), 0);
    EXPECT_EQ(Store().EraseQueryInfo(3), 0) << "erasing a search that is not stored is not an error";
    EXPECT_EQ(Store().GetQueryInfo(3, out), -1);

    EXPECT_EQ(Store().AddQueryRecordResult(7, Result({Rec(5, 1), Rec(5, 1)}, 2)), 0);
    RQ_Record_Result_Info result;
    ASSERT_EQ(Store().GetQueryRecordResult(7, result), 0);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.batch, 2);
    // An answer adds records: a new list replaces the old one, whose holders
    // keep reading what they were given.
    std::vector<RQ_RECORD_INFO> more = *result.records;
    more.push_back(Rec(5, 1));
    EXPECT_EQ(Store().EraseQueryRecordResult(7), 0);
    EXPECT_EQ(Store().AddQueryRecordResult(7, Result(more, 1)), 0);
    EXPECT_EQ(result.records->size(), 2u);
    RQ_Record_Result_Info latest;
    ASSERT_EQ(Store().GetQueryRecordResult(7, latest), 0);
    EXPECT_EQ(latest.count, 3);
    EXPECT_EQ(Store().EraseQueryRecordResult(7), 0);
    // A second erase of a result reports -1, while a second erase of a search above reports 0.
    EXPECT_EQ(Store().EraseQueryRecordResult(7), -1);
    EXPECT_EQ(Store().GetQueryRecordResult(7, latest), -1);
}

TEST_F(PlaybackStoreTest, ResultLookupByDeviceAndChannelTakesTheFirstRecordOfTheLowestId)
{
    // Ids go in from high to low, so the order of adding can't give the expected answer. Id 1 has
    // no list and id 2 an empty one, and both must be passed over. Only a result's first record
    // counts: id 3 starts with channel 1, so channel 2 is answered by id 5, although id 3 holds a
    // channel 2 record further on.
    Store().AddQueryRecordResult(9, Result({Rec(5, 2)}));
    Store().AddQueryRecordResult(5, Result({Rec(5, 2), Rec(5, 2)}));
    Store().AddQueryRecordResult(3, Result({Rec(5, 1), Rec(5, 2)}));
    Store().AddQueryRecordResult(2, Result({}));
    Store().AddQueryRecordResult(1, RQ_Record_Result_Info());

    // Channel 258 is expected to match as the byte 2, since 258 = 256 + 2, and so finds id 5 with
    // its two records.
    const struct {
        uint64_t dev;
        int channel;
        bool found;
        int count;
    } rows[] = {{5, 2, true, 2}, {5, 1, true, 2}, {5, 3, false, 0}, {6, 2, false, 0}, {5, 258, true, 2}};
    for (const auto &row : rows) {
        RQ_Record_Result_Info result;
        // A marker that shows whether a failed lookup wrote to the caller's result.
        result.batch = -7;
        EXPECT_EQ(Store().GetQueryResultByDevidChannel(row.dev, row.channel, result), row.found)
            << row.channel;
        EXPECT_EQ(Store().IsDeviceChannlQueryID(row.dev, row.channel), row.found) << row.channel;
        if (row.found) {
            EXPECT_EQ(result.count, row.count) << row.channel;
        } else {
            EXPECT_EQ(result.batch, -7) << "untouched";
        }
    }
    // With the search under 5 empty, the one under 9 is found.
    Store().EraseQueryRecordResult(5);
    Store().AddQueryRecordResult(5, Result({}));
    RQ_Record_Result_Info result;
    ASSERT_TRUE(Store().GetQueryResultByDevidChannel(5, 2, result));
    // Count 1 identifies id 9; a match on id 3 by its second record would give 2.
    EXPECT_EQ(result.count, 1);
}

TEST_F(PlaybackStoreTest, PlaybacksAreCopiedInAndOut)
{
    Time_Play_Info time;
    EXPECT_EQ(time.window, -1);
    EXPECT_EQ(time.windowToken, WindowToken());
    time.devId = 4;
    time.position = 1000;
    EXPECT_EQ(Store().AddTimePlayInfo(11, time), 0);
    Time_Play_Info seek;
    ASSERT_EQ(Store().GetTimePlayInfo(11, seek), 0);
    // Changing the fetched copy does not reach the store by itself. Adding it under the same id
    // replaces the entry, so position 1000 becomes 2000.
    seek.position = 2000;
    EXPECT_EQ(Store().AddTimePlayInfo(11, seek), 0);
    Time_Play_Info again;
    ASSERT_EQ(Store().GetTimePlayInfo(11, again), 0);
    EXPECT_EQ(again.position, 2000);
    EXPECT_EQ(seek.position, 2000);
    EXPECT_EQ(Store().EraseTimePlayInfo(11), 0);
    EXPECT_EQ(Store().EraseTimePlayInfo(11), -1);
    EXPECT_EQ(Store().GetTimePlayInfo(11, again), -1);

    Series_Play_Info series;
    EXPECT_EQ(series.window, -1);
    series.files = {Rec(1, 0), Rec(1, 1)};
    EXPECT_EQ(Store().AddSerielPlayInfo(12, series), 0);
    // Emptying the caller's list after the add must leave the two stored files in place.
    series.files.clear();
    EXPECT_EQ(Store().UpdateDevcType(12, 3), 0);
    EXPECT_EQ(Store().UpdateDevcType(13, 3), -1);
    Series_Play_Info stored;
    ASSERT_EQ(Store().GetSerielPlayInfo(12, stored), 0);
    EXPECT_EQ(stored.files.size(), 2u) << "the file list was copied";
    EXPECT_EQ(stored.devType, 3u);
    EXPECT_EQ(Store().EraseSerielPlayInfo(12), 0);
    EXPECT_EQ(Store().EraseSerielPlayInfo(12), -1);

    __SVACPLAYBACK_DECODESET svac;
    svac.showType = 2;
    Store().AddChannelSVACDecodeTye(1, svac);
    __SVACPLAYBACK_DECODESET svacOut;
    EXPECT_EQ(Store().GetChannelSVACDecodeTye(1, svacOut), 0);
    EXPECT_EQ(svacOut.showType, 2);
    EXPECT_EQ(Store().GetChannelSVACDecodeTye(2, svacOut), -1);
    EXPECT_FALSE(Store().IsChannelPlayOrDownLoad(1, 0));
}
