/*
 * Checks the model of alarm links and its XML file: sources keyed by device, channel and channel
 * type, each with alarm types that hold policies. One sample model is saved, compared byte for
 * byte with a stored file, loaded into a second model and compared field by field. Other tests
 * load small documents to fix the result codes and what stays in the model after an error. The
 * rest works in memory on lookups, the iteration cursors and the independence of copies.
 */
#include "XMLAlarmLink.h"
#include "XmlFileTestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace xmltest;

namespace {

// Takes plain ints so that the calls need no casts. The narrowing to 16 bits is silent, so a value
// such as 0x10002 would be stored as 2.
XMLAlarmPolicy Policy(std::uint64_t dev, int ch, int window, int preset = 0, int stay = 30,
                      std::uint64_t decoder = 0, int decoderChannel = -1)
{
    XMLAlarmPolicy p;
    p.m_deviceId = dev;
    p.m_channel = static_cast<std::int16_t>(ch);
    p.m_window = static_cast<std::int16_t>(window);
    p.m_preset = static_cast<std::int16_t>(preset);
    p.m_stayTime = stay;
    p.m_decoder = decoder;
    p.m_decoderChannel = static_cast<std::int16_t>(decoderChannel);
    return p;
}

// Compares field by field. A field added to the policy has to be added here too, or the round-trip
// test would not notice its loss.
bool SamePolicy(const XMLAlarmPolicy &a, const XMLAlarmPolicy &b)
{
    return a.m_deviceId == b.m_deviceId && a.m_channel == b.m_channel && a.m_window == b.m_window
        && a.m_preset == b.m_preset && a.m_stayTime == b.m_stayTime && a.m_decoder == b.m_decoder
        && a.m_decoderChannel == b.m_decoderChannel;
}

// Field-by-field comparison of two models, sources in key order.
void ExpectSameLink(XMLAlarmLink &a, XMLAlarmLink &b)
{
    // The iteration position is kept inside each model, which is why the parameters are not const.
    // The two arguments have to be different objects, or both walks would move the same cursor.
    XMLAlarmSource *sa = a.getFirstSource();
    XMLAlarmSource *sb = b.getFirstSource();
    for (; sa && sb; sa = a.getNextSource(), sb = b.getNextSource()) {
        EXPECT_EQ(sa->m_deviceId, sb->m_deviceId);
        EXPECT_EQ(sa->m_channel, sb->m_channel);
        EXPECT_EQ(sa->m_channelType, sb->m_channelType);
        // Types are looked up by code, so the order in which they were added to the two models
        // makes no difference.
        for (short code : {kAlarmSensor, kMotionDetect, kVideoShelter, kVideoLost}) {
            const XMLAlarmType *ta = sa->getAlarmType(code);
            const XMLAlarmType *tb = sb->getAlarmType(code);
            // Both models must have the type or both must lack it. After this check a null ta also
            // means a null tb, so the lines below may use both.
            ASSERT_EQ(ta == nullptr, tb == nullptr) << code;
            if (!ta)
                continue;
            EXPECT_EQ(ta->m_alarmType, tb->m_alarmType);
            EXPECT_EQ(ta->m_record, tb->m_record);
            EXPECT_EQ(ta->m_timeBefore, tb->m_timeBefore);
            EXPECT_EQ(ta->m_timeAfter, tb->m_timeAfter);
            EXPECT_EQ(ta->m_emap, tb->m_emap);
            EXPECT_EQ(ta->m_capture, tb->m_capture);
            EXPECT_EQ(ta->m_sound, tb->m_sound);
            // An assertion and not an expectation, because the loop indexes both lists by the size
            // of the first.
            ASSERT_EQ(ta->policies().size(), tb->policies().size());
            for (size_t i = 0; i < ta->policies().size(); ++i)
                EXPECT_TRUE(SamePolicy(ta->policies()[i], tb->policies()[i])) << i;
        }
    }
    // The loop stops as soon as one model runs out. Both pointers being null shows that the models
    // had the same number of sources.
    EXPECT_EQ(sa, nullptr);
    EXPECT_EQ(sb, nullptr);
}

// Devices 2 and 12 (12 sorts first), types added out of file order, a source
// without types, a type without policies, 64-bit ids and negative values.
void FillSample(XMLAlarmLink &link)
{
    XMLAlarmSource *input = link.addSource(2, 0, kAlarmSourceAlarmInput);
    XMLAlarmType *sensor = input->addAlarmType(kAlarmSensor);
    sensor->m_record = 1;
    sensor->m_sound = 1;
    sensor->addPolicy(Policy(12, 3, 0, 5, 600, 7, 2));
    // Keeps the helper's defaults, so this policy carries a stay time of 30, decoder 0 and the
    // decoder channel -1, the negative value the file must bring back.
    sensor->addPolicy(Policy(2, 1, 1));

    XMLAlarmSource *camera = link.addSource(12, 3, kAlarmSourceVideo);
    XMLAlarmType *shelter = camera->addAlarmType(kVideoShelter);
    shelter->m_capture = 1;
    XMLAlarmType *motion = camera->addAlarmType(kMotionDetect);
    motion->m_emap = 1;
    motion->m_timeBefore = 5;
    motion->m_timeAfter = 120;
    // The device id is larger than 32 bits can hold, so a writer or reader that cut it short would
    // fail the comparison.
    motion->addPolicy(Policy(5000000000ull, 15, 8, 256, 43200));
    camera->addAlarmType(kVideoLost);

    link.addSource(2, 1, kAlarmSourceVideo);
}

} // namespace

TEST(XMLAlarmLink, WritesTheGoldenLayoutAndReadsItBack)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("alarmlink.xml").toUtf8();
    XMLAlarmLink link;
    FillSample(link);
    ASSERT_EQ(link.saveFile(path), 0);
    // The comparison is on bytes, so element order, attribute order and number forms are fixed
    // too, not just the content.
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("alarmlink.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    XMLAlarmLink back;
    ASSERT_EQ(back.loadFile(path), 0);
    ExpectSameLink(link, back);
    // Saving the loaded model must give the same bytes again, which shows that the reader lost
    // nothing the writer puts out.
    ASSERT_EQ(back.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("alarmlink.xml")));
}

// Files the reader meets: each row is one file and the result expected, and
// what the model holds afterwards (source count, policies of 12:3:0 motion).
TEST(XMLAlarmLink, ReadingRules)
{
    // A result of -401 stands for a missing attribute and -201 for a missing root. In the last
    // column -1 means that the source or its motion type is absent, while 0 means the type is
    // there without policies. Reading stops at the first error and keeps what was read: in the
    // third case devices 1 and 12 and one policy remain, and device 20 is not reached.
    const struct {
        const char *name;
        const char *xml;
        int result;
        int sources;
        int motionPolicies;
    } cases[] = {
        {"AlarmSet under the root is ignored",
         R"(<AlarmLink><AlarmSet><MotionDetecet Enable="1"/></AlarmSet>
            <AlarmDevice DevID="12" Channel="3" ChannelType="0">
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0" Sound="0">
                <Policy DevID="1" Channel="0" window="0" Prepoint="0" stayTime="30" Decoder="0" DecoderChanner="-1"/>
              </MotionDetecet></AlarmDevice></AlarmLink>)",
         0, 1, 1},
        {"only the first of two MotionDetecet elements",
         R"(<AlarmLink><AlarmDevice DevID="12" Channel="3" ChannelType="0">
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0" Sound="0"/>
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0" Sound="0">
                <Policy DevID="1" Channel="0" window="0" Prepoint="0" stayTime="30" Decoder="0" DecoderChanner="-1"/>
              </MotionDetecet></AlarmDevice></AlarmLink>)",
         0, 1, 0},
        {"Policy without DecoderChanner keeps what came before",
         R"(<AlarmLink><AlarmDevice DevID="1" Channel="0" ChannelType="1"/>
            <AlarmDevice DevID="12" Channel="3" ChannelType="0">
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0" Sound="0">
                <Policy DevID="1" Channel="0" window="0" Prepoint="0" stayTime="30" Decoder="0" DecoderChanner="-1"/>
                <Policy DevID="1" Channel="1" window="1" Prepoint="0" stayTime="30" Decoder="0"/>
              </MotionDetecet></AlarmDevice>
            <AlarmDevice DevID="20" Channel="0" ChannelType="0"/></AlarmLink>)",
         -401, 2, 1},
        {"AlarmDevice without ChannelType",
         R"(<AlarmLink><AlarmDevice DevID="12" Channel="3"/></AlarmLink>)", -401, 0, -1},
        {"type without Sound",
         R"(<AlarmLink><AlarmDevice DevID="12" Channel="3" ChannelType="0">
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0"/>
            </AlarmDevice></AlarmLink>)",
         -401, 1, 0},
        {"a later source of the same key replaces the earlier",
         R"(<AlarmLink><AlarmDevice DevID="12" Channel="3" ChannelType="0">
              <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="60" Emap="0" Capture="0" Sound="0">
                <Policy DevID="1" Channel="0" window="0" Prepoint="0" stayTime="30" Decoder="0" DecoderChanner="-1"/>
              </MotionDetecet></AlarmDevice>
            <AlarmDevice DevID="12" Channel="3" ChannelType="0"/></AlarmLink>)",
         0, 1, -1},
        {"no AlarmLink root", R"(<Other><AlarmDevice DevID="12" Channel="3" ChannelType="0"/></Other>)",
         -201, 0, -1},
    };
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("alarmlink.xml").toUtf8();
    for (const auto &c : cases) {
        // The rows share one path, so each write replaces the document of the row before.
        WriteAll(path, c.xml);
        XMLAlarmLink link;
        link.addSource(99, 0, 0); // cleared by every load that parses
        EXPECT_EQ(link.loadFile(path), c.result) << c.name;
        int sources = 0;
        for (XMLAlarmSource *s = link.getFirstSource(); s; s = link.getNextSource())
            ++sources;
        // Source 99 must not be counted even where the load fails after parsing. The case without
        // the right root expects 0 sources, not 1.
        EXPECT_EQ(sources, c.sources) << c.name;
        const XMLAlarmSource *camera = link.getSource(12, 3, 0);
        // A missing source and a missing type both end as null, which the next line turns into -1.
        // When a later source replaces an earlier one, its types go with it, so that row expects
        // -1 as well.
        const XMLAlarmType *motion = camera ? camera->getAlarmType(kMotionDetect) : nullptr;
        EXPECT_EQ(motion ? int(motion->policies().size()) : -1, c.motionPolicies) << c.name;
    }
}

TEST(XMLAlarmLink, FailedLoadsAndSavesKeepTheModelAndTheFile)
{
    QTemporaryDir tmp;
    XMLAlarmLink link;
    FillSample(link);

    // A null path gives -101 and a file that can't be read or parsed -102. In both cases the
    // sample has to stay, so the old content may only be dropped once the new document has parsed.
    EXPECT_EQ(link.loadFile(nullptr), -101);
    EXPECT_EQ(link.loadFile(tmp.filePath("missing.xml").toUtf8()), -102);
    EXPECT_TRUE(link.isSourceExist(12, 3, 0));

    // A broken file is moved aside rather than written over by the next save.
    const QString broken = tmp.filePath("alarmlink.xml");
    WriteAll(broken, "<AlarmLink><AlarmDevice");
    EXPECT_EQ(link.loadFile(broken.toUtf8()), -102);
    EXPECT_TRUE(link.isSourceExist(2, 1, 0));
    // The copy's name has a varying ending, hence the pattern. Exactly one match shows that the
    // missing file tried before left no copy behind.
    const QStringList aside = QDir(tmp.path()).entryList({"alarmlink.xml.broken-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(tmp.filePath(aside[0])), "<AlarmLink><AlarmDevice");

    EXPECT_EQ(link.saveFile(nullptr), -101);
    EXPECT_EQ(link.saveFile(UnwritablePath(tmp)), -102);
}

TEST(XMLAlarmLink, PolicyLookupsAndIteration)
{
    XMLAlarmType type(kMotionDetect);
    EXPECT_EQ(type.m_timeBefore, 10);
    EXPECT_EQ(type.m_timeAfter, 60);
    XMLAlarmPolicy out;
    // The cursor starts before any policy, so nextPolicy needs a successful firstPolicy first. On
    // an empty list firstPolicy fails too.
    EXPECT_EQ(type.nextPolicy(out), -1) << "no iteration begun";
    EXPECT_EQ(type.firstPolicy(out), -1);

    // The policies of device 1, channel 2 have different stay times, 40 and 50, and these tell
    // later which of the two a call has found.
    type.addPolicy(Policy(1, 0, 0, 0, 30, 9, 0));
    type.addPolicy(Policy(1, 2, 1, 0, 40));
    type.addPolicy(Policy(1, 2, 2, 0, 50)); // same target again
    // The low 32 bits of this id are 1, so code that cut ids to 32 bits would mistake it for
    // device 1, channel 0.
    type.addPolicy(Policy(0x100000001ull, 0, 3));

    EXPECT_TRUE(type.isPolicyExist(1, 2));
    // Cut to 16 bits 0x10002 would be 2 and match the channel of an existing policy.
    EXPECT_FALSE(type.isPolicyExist(1, 0x10002)) << "channels compare as 16-bit values widened to int";
    EXPECT_FALSE(type.isPolicyExist(0x100000001ull + 1, 0)) << "full 64-bit ids";
    // Asks whether a target other than the one given already uses the window. Device 1, channel 0
    // holds window 0, so channel 2 is told it is taken and channel 0 itself is not.
    EXPECT_TRUE(type.isPoliceExist(1, 2, 0)) << "window 0 is taken by another target";
    EXPECT_FALSE(type.isPoliceExist(1, 0, 0)) << "its own window";
    // Window 9 is free, so the clash comes from the fourth argument: decoder channel 0 belongs to
    // device 1, channel 0. The next line asks for that same target and finds no conflict.
    EXPECT_TRUE(type.isPoliceExist(1, 2, 9, 0));
    EXPECT_FALSE(type.isPoliceExist(1, 0, 9, 0));

    EXPECT_EQ(type.getPolicy(1, 2, out), 0);
    EXPECT_EQ(out.m_stayTime, 40);
    // Only the first policy of the target changes, from a stay time of 40 to 41. The second keeps
    // 50, which the deletion below brings to the front.
    EXPECT_EQ(type.updatePolicy(1, 2, Policy(1, 2, 4, 0, 41)), 0);
    EXPECT_EQ(type.updatePolicy(7, 7, Policy(7, 7, 4)), -1);

    // delPolicy removes the first of two policies of one target.
    EXPECT_EQ(type.delPolicy(1, 2), 0);
    EXPECT_EQ(type.getPolicy(1, 2, out), 0);
    EXPECT_EQ(out.m_stayTime, 50);
    EXPECT_EQ(type.delPolicy(7, 7), -1);

    // Removing the policy under the cursor goes on with the one after it.
    EXPECT_EQ(type.firstPolicy(out), 0);
    // Moves the cursor to the remaining policy of device 1, channel 2, so that the deletion hits
    // the element the cursor stands on.
    EXPECT_EQ(type.nextPolicy(out), 0);
    EXPECT_EQ(out.m_stayTime, 50);
    EXPECT_EQ(type.delPolicy(1, 2), 0);
    EXPECT_EQ(type.nextPolicy(out), 0);
    EXPECT_EQ(out.m_deviceId, 0x100000001ull);
    EXPECT_EQ(type.nextPolicy(out), -1);
    // Asking again at the end has to keep failing and not start over from the first policy.
    EXPECT_EQ(type.nextPolicy(out), -1);

    // The clone is taken while two policies are left and must still hold both after the original
    // is cleared.
    const auto copy = type.clone();
    type.clearPolicys();
    EXPECT_TRUE(type.isEmpty());
    EXPECT_EQ(copy->policies().size(), 2u);
    EXPECT_EQ(type.copy(nullptr), -1);
}

TEST(XMLAlarmLink, CopiesAreDeep)
{
    XMLAlarmLink link;
    FillSample(link);
    // The sample has no global entries, so one is added here to show that the copy covers them as
    // well as the sources.
    link.addAlarmGlobal(kMotionDetect)->m_soundPath = "/tmp/alarm.wav";

    XMLAlarmLink working;
    ASSERT_EQ(working.copy(&link), 0);
    ExpectSameLink(link, working);
    // The changes go to the copy only. Were any type or global entry shared between the two
    // models, the original would lose its policies or be switched on too.
    working.getSource(12, 3, 0)->getAlarmType(kMotionDetect)->clearPolicys();
    working.getAlarmGlobal(kMotionDetect)->m_enable = 1;
    EXPECT_FALSE(link.getSource(12, 3, 0)->getAlarmType(kMotionDetect)->isEmpty());
    EXPECT_EQ(link.getAlarmGlobal(kMotionDetect)->m_enable, 0);
    EXPECT_EQ(working.getAlarmGlobal(kMotionDetect)->m_soundPath, "/tmp/alarm.wav");

    EXPECT_EQ(working.copy(nullptr), -1);
    // A null source must leave the target as it was. The motion type emptied above is still there
    // and still empty, so the target was neither cleared nor filled again.
    EXPECT_TRUE(working.getSource(12, 3, 0)->getAlarmType(kMotionDetect)->isEmpty());
    EXPECT_EQ(working.delSource(12, 3, 0), 0);
    // The source is already gone, so the second deletion reports -1, while the original model
    // still has it.
    EXPECT_EQ(working.delSource(12, 3, 0), -1);
    EXPECT_TRUE(link.isSourceExist(12, 3, 0));

    // A source copy takes id, channel and types but keeps its channel type.
    XMLAlarmSource target(1, 1, kAlarmSourceAlarmInput);
    ASSERT_EQ(target.copy(link.getSource(12, 3, 0)), 0);
    EXPECT_EQ(target.m_deviceId, 12);
    EXPECT_EQ(target.m_channelType, kAlarmSourceAlarmInput);
    EXPECT_TRUE(target.isTypeExist(kVideoShelter));
    EXPECT_EQ(target.copy(nullptr), -1);
}
