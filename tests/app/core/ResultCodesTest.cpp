/*
 * Checks the tables that turn SDK codes into the program's own result codes, alarm types into
 * record types and back, and result messages into text. The number tables are tested alone. The
 * text tests need a language loaded first, so their fixture builds a temporary tree with the
 * shipped language files and a configuration that selects English. A last test reads both shipped
 * files directly and looks for every key in a fixed list.
 */
#include "AppPaths.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "ResultCodes.h"
#include "Settings.h"
#include "TempAppTree.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(ResultCodes, SdkErrorsAndExceptionCodes)
{
    // Codes without a meaning of their own end as -1, positive ones included: 7 gives -1, and so
    // does -11201, which lies between two mapped codes.
    const struct { int in, out; } errors[] = {
        {0, 0}, {7, -1}, {1, -1}, {-1, -1}, {-10005, -5}, {-10009, -1},
        {-11200, -11}, {-11201, -1}, {-11202, -12}, {-11204, -13}, {-11205, -1},
    };
    for (const auto &c : errors) {
        // A start value that no row expects, so a code that leaves the result unwritten fails.
        // Zero must be written too.
        int result = 12345;
        ExChangeErrorCode(c.in, result);
        EXPECT_EQ(result, c.out) << c.in;
    }

    const struct { int in, out; } exceptions[] = {{0, -2}, {1, -1}, {3, -1}, {6, -1}, {7, -2}, {-1, -2}};
    for (const auto &c : exceptions) {
        int result = 12345;
        ExChangeExceptionCode(c.in, result);
        EXPECT_EQ(result, c.out) << c.in;
    }
}

TEST(ResultCodes, AlarmAndRecordTypes)
{
    // Here, unlike for the error codes above, a type with no counterpart leaves the caller's value
    // alone.
    const int kUnchanged = 99;
    // Types 0 and 1 have a record type with and without a picture, such as 11 and 1 for type 0.
    // Types 2 and 3 have one only with a picture.
    const struct { int alarm; bool picture; int record; } toRecord[] = {
        {0, true, 11}, {1, true, 12}, {2, true, 16}, {3, true, 15},
        {0, false, 1}, {1, false, 2}, {2, false, kUnchanged}, {3, false, kUnchanged},
        {4, true, kUnchanged}, {-1, true, kUnchanged},
    };
    for (const auto &c : toRecord) {
        int record = kUnchanged;
        TranslateAlarmTypeToRecordType(c.alarm, record, c.picture);
        EXPECT_EQ(record, c.record) << c.alarm << " picture " << c.picture;
    }

    // The way back drops the picture: records 1 and 11 both give alarm 0.
    const struct { int record, alarm; } toAlarm[] = {
        {1, 0}, {11, 0}, {2, 1}, {12, 1}, {16, 2}, {15, 3}, {14, kUnchanged}, {0, kUnchanged}, {3, kUnchanged},
    };
    for (const auto &c : toAlarm) {
        int alarm = kUnchanged;
        TranslateRecordTypetoAlarmType(c.record, alarm);
        EXPECT_EQ(alarm, c.alarm) << c.record;
    }
}

// The texts come from the language in use, with the shipped files.
class ResultTexts : public ::testing::Test
{
protected:
    // The order matters. The files and the configuration must be in place before Init and
    // SetCurInterfaceSolution run, and any language object left from elsewhere is dropped first so
    // that Instance makes a new one.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        QDir root(m_tmp.path());
        // QFile::copy makes no folders, so Language has to exist in the temporary tree already.
        for (const char *file : {"English.ini", "Chinese.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(WD_BUILD_DIR "/Language/") + file,
                                    root.filePath(QStringLiteral("Language/")) + file));
        // The temporary QSettings is destroyed at the end of this statement, which writes the
        // value to the file before the language is loaded.
        QSettings(root.filePath("User/Config.ini"), QSettings::IniFormat).setValue("Basic/Language", "English");
        CInitLanguage::UnInstace();
        CInitLanguage::Instance()->Init(QString());
        ASSERT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(QString()));
    }
    void TearDown() override
    {
        // Runs before m_tmp is destroyed, so the language object does not outlive the tree it was
        // set up with.
        CInitLanguage::UnInstace();
    }

    TempAppTree m_tmp{"Language", "User"};
};

// Takes both number fields, so that a row can give them different values and show which one the
// text comes from.
Inner_Msg Message(int type, int param, int result)
{
    Inner_Msg msg;
    msg.type = type;
    msg.param = param;
    msg.result = result;
    return msg;
}

TEST_F(ResultTexts, EachMessageTypeReadsItsOwnField)
{
    // In many rows the two fields disagree. An open result with param 0 and result -5 must read as
    // success, so param counts there. A playback start with param -10 and result 0 must read as an
    // unknown error and not as "The channel is opened", so result counts. Rows with equal fields
    // leave the source open.
    const struct {
        int type, param, result;
        const char *key;   // nullptr: empty text
    } cases[] = {
        {MSG_OPEN_VIDEO_RESULT, 0, -5, "Tip.Success!"},
        {MSG_OPEN_VIDEO_RESULT, -1, 0, "Tip.Unknown error!"},
        {MSG_OPEN_VIDEO_RESULT, -3, 0, "Tip.The device is not online!"},
        {MSG_OPEN_VIDEO_RESULT, -4, 0, "Tip.Unknown error!"},
        {MSG_OPEN_VIDEO_RESULT, -5, 0, "Tip.Network time out"},
        {MSG_OPEN_VIDEO_RESULT, -6, 0, "Tip.Unknown error!"},
        {MSG_OPEN_VIDEO_RESULT, -7, 0, "Tip.Can't find the device!"},
        {MSG_OPEN_VIDEO_RESULT, -11, 0, "Tip.Error Happens When Open Channel"},
        {MSG_OPEN_VIDEO_RESULT, -12, 0, "Tip.Connect Camera Failed!"},
        {MSG_OPEN_VIDEO_RESULT, -13, 0, "Tip.The digi channel has not connected!"},
        {MSG_OPEN_VIDEO_RESULT, -14, 0, "Tip.Camera Is Opened"},
        {MSG_VIDEO_EXCEPTION, -1, 0, "Tip.Rtsp error!"},
        {MSG_VIDEO_EXCEPTION, -2, -1, "Tip.Unknown error!"},
        {MSG_PLAYBACK_RUNTIME, 5, 5, "Tip.Playback or download error!"},
        {MSG_CAPTURE_RESULT, -8, -8, "Tip.Capture error:No power!"},
        {MSG_CAPTURE_RESULT, 0, -7, "Tip.Capture error:The device is removed!"},
        {MSG_CAPTURE_RESULT, 0, -6, "Tip.Capture error:Login device failed!"},
        {MSG_CAPTURE_RESULT, 0, -5, "Tip.Capture error:Unknown error!"},
        {MSG_CAPTURE_RESULT, 0, kCaptureNoPicture, "Tip.Capture error:No picture yet!"},
        {MSG_CAPTURE_RESULT, 0, -3, "Tip.Capture error:Unknown error!"},
        {MSG_CAPTURE_RESULT, 0, -2, "Tip.Capture error:Disk full!"},
        {MSG_START_PLAYBACK, -10, 0, "Tip.Unknown error!"},
        {MSG_START_PLAYBACK, 0, -10, "Tip.The channel is opened!"},
        {MSG_START_PLAYBACK, 0, -9, "Tip.Open file failed!"},
        {MSG_START_PLAYBACK, 0, -8, "Tip.No power!"},
        {MSG_START_PLAYBACK, 0, -7, "Tip.The device is removed!"},
        {MSG_ALARM, -5, -5, nullptr},
        {MSG_PROMPT_INFO, 0, 0, nullptr},
    };
    const CInitLanguage *language = CInitLanguage::Instance();
    for (const auto &c : cases) {
        const QString text = ConvertMsgResult(Message(c.type, c.param, c.result));
        // Types without a result text must give an empty string; there is no key to look up, so
        // the row ends here.
        if (!c.key) {
            EXPECT_TRUE(text.isEmpty()) << c.type;
            continue;
        }
        EXPECT_EQ(text, language->ConvertString(QString::fromUtf8(c.key))) << c.type << " " << c.key;
        // Needed beside the comparison above: if a missing text came back as its own key, both
        // sides there would be equal and the gap would go unnoticed.
        EXPECT_NE(text, QString::fromUtf8(c.key)) << "no English text for " << c.key;
        // The playback texts by their code alone, as the playback page and handle ask for them.
        if (c.type == MSG_START_PLAYBACK) {
            EXPECT_EQ(ConvertPlaybackAck(c.result), text) << c.result;
        } else if (c.type == MSG_PLAYBACK_RUNTIME) {
            EXPECT_EQ(ConvertPlaybackNotify(), text);
        }
    }
    // The chain of a live-view time-out: SDK code, result code, text.
    int code = 0;
    // -10005 becomes -5, and -5 in param selects "Tip.Network time out". The sentence is spelled
    // out here, so this also checks the shipped English wording.
    ExChangeErrorCode(-10005, code);
    EXPECT_EQ(ConvertMsgResult(Message(MSG_OPEN_VIDEO_RESULT, code, 0)), "The network timed out.");
}

// Every text the result codes and the loading show has a value in both
// shipped language files.
TEST(ResultTextKeys, BothLanguageFilesHoldEveryKey)
{
    const char *keys[] = {
        "Tip.Success!", "Tip.Unknown error!", "Tip.The device is not online!", "Tip.Network time out",
        "Tip.Can't find the device!", "Tip.Error Happens When Open Channel", "Tip.Connect Camera Failed!",
        "Tip.The digi channel has not connected!", "Tip.Camera Is Opened", "Tip.Rtsp error!",
        "Tip.Playback or download error!", "Tip.Capture error:No power!", "Tip.Capture error:The device is removed!",
        "Tip.Capture error:Login device failed!", "Tip.Capture error:Disk full!", "Tip.Capture error:Unknown error!",
        "Tip.Capture error:No picture yet!",
        "Tip.The channel is opened!", "Tip.Open file failed!", "Tip.No power!", "Tip.The device is removed!",
        "System.Database Error", "System.Prompt", "Tip.Can't find the user!", "Tip.The password error!",
    };
    for (const char *file : {"English.ini", "Chinese.ini"}) {
        // Opens the shipped file itself, with no temporary tree or language object. The texts are
        // stored under the "String/" prefix, which the keys above leave out.
        const CSettings language(QStringLiteral(WD_BUILD_DIR "/Language/") + file);
        for (const char *key : keys)
            EXPECT_FALSE(language.value(QStringLiteral("String/") + key).isEmpty()) << file << ": " << key;
    }
}

} // namespace
