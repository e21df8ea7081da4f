/*
 * Loads SDK catalogues from a prepared folder and checks what comes out at each stage. CSDKLoader
 * turns the XML into accepted NetSDK and PlaySDK entries, warns through ILogicTips and reports
 * unreadable files; CSDKManager makes modules from the entries, and the modules forward calls to
 * the plug-in libraries. Plug-ins and catalogue must be in place before loading, because entries
 * are checked against the files on disk. The partial plug-ins lack some functions, which lets the
 * last test check the failure values.
 */
#include "AtomicFile.h"
#include "FileCaps.h"
#include "InitLanguage.h"
#include "LogicTestSupport.h"
#include "LogicTips.h"
#include "SDKLoader.h"
#include "SDKManager.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace logictest;

namespace {

// Counts the boxes as well as keeping the last one, because several refused entries must still
// give a single warning.
class CountingTips : public ILogicTips
{
public:
    void ShowWarning(const QString &text, const QString &title) override
    {
        ++shown;
        lastText = text;
        lastTitle = title;
    }
    int shown = 0;
    QString lastText, lastTitle;
};

const char *const kNet = "libnet.so";

} // namespace

TEST(Catalogue, EntriesAreReadCheckedAndRefused)
{
    // Entries are judged one by one. With Number='2' and three NetSDK entries, only families 1 and
    // 2 are read. Where families 1 and 2 lack decode, family 3 is still accepted and one box
    // covers both refusals. A missing library is no reason to refuse an entry, and its further
    // files then raise no box either; a missing further file counts only when the library itself
    // exists.
    const struct {
        const char *name;
        std::string xml;
        std::vector<int> netFamilies;   // accepted NetSDK families
        std::vector<int> playFamilies;
        bool box;                       // the one warning shown
        std::string info1;              // Info of family 1, when accepted
    } cases[] = {
        {"Number caps the entries read",
         "<NetSDK><Total Number='2'><NetSDKName path='libnet.so' fac='1' decode='5'/>"
         "<NetSDKName path='libnet.so' fac='2' decode='5'/><NetSDKName path='libnet.so' fac='3' decode='5'/>"
         "</Total></NetSDK><PlaySDK><Total Number='1'><PlaySDKName path='libplay.so' fac='5' Dirpath='d'/>"
         "</Total></PlaySDK>",
         {1, 2}, {5}, false, ""},
        {"a repeated family: the later entry wins",
         "<NetSDK><Total Number='2'><NetSDKName path='libnet.so' fac='1' decode='5' Info='first'/>"
         "<NetSDKName path='libnet.so' fac='1' decode='6' Info='second'/></Total></NetSDK><PlaySDK/>",
         {1}, {}, false, "second"},
        {"no decode: refused, one box for several",
         "<NetSDK><Total Number='3'><NetSDKName path='libnet.so' fac='1'/><NetSDKName path='libnet.so' fac='2'/>"
         "<NetSDKName path='libnet.so' fac='3' decode='1'/></Total></NetSDK><PlaySDK/>",
         {3}, {}, true, ""},
        {"a path with ..",
         "<NetSDK><Total Number='1'><NetSDKName path='../bin/SDK/libnet.so' fac='1' decode='1'/></Total></NetSDK>"
         "<PlaySDK/>",
         {}, {}, true, ""},
        {"an absolute path",
         "<NetSDK><Total Number='1'><NetSDKName path='/usr/lib/libnet.so' fac='1' decode='1'/></Total></NetSDK>"
         "<PlaySDK/>",
         {}, {}, true, ""},
        {"a library that does not exist, with a missing further file: no box",
         "<NetSDK><Total Number='1'><NetSDKName path='libgone.so' fac='1' decode='1'><Filepath path='gone.bin'/>"
         "</NetSDKName></Total></NetSDK><PlaySDK/>",
         {1}, {}, false, ""},
        {"a further file that is missing",
         "<NetSDK><Total Number='1'><NetSDKName path='libnet.so' fac='1' decode='1'><Filepath path='gone.bin'/>"
         "</NetSDKName></Total></NetSDK><PlaySDK/>",
         {}, {}, true, ""},
        {"a further file present, and a PlaySDK entry without Dirpath",
         "<NetSDK><Total Number='1'><NetSDKName path='libnet.so' fac='1' decode='1'><Filepath path='extra.bin'/>"
         "</NetSDKName></Total></NetSDK><PlaySDK><Total Number='1'><PlaySDKName path='libplay.so' fac='5'/>"
         "</Total></PlaySDK>",
         {1}, {}, true, ""},
        {"a link leading out of the SDK folder",
         "<NetSDK><Total Number='1'><NetSDKName path='outside.so' fac='1' decode='1'/></Total></NetSDK><PlaySDK/>",
         {}, {}, true, ""},
        {"a library others may write",
         "<NetSDK><Total Number='1'><NetSDKName path='open.so' fac='1' decode='1'/></Total></NetSDK><PlaySDK/>",
         {}, {}, true, ""},
        {"a section without Number, or without PlaySDK, reads nothing silently",
         "<NetSDK><Total><NetSDKName path='libnet.so' fac='1' decode='1'/></Total></NetSDK><PlaySDK/>",
         {}, {}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogicTree tree;
        ASSERT_TRUE(tree.isValid());
        // Every case gets the same set of files, so differences in the outcome come from the
        // catalogue text alone.
        ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_partial", QString::fromLatin1(kNet)));
        ASSERT_TRUE(tree.AddPlugin("wdtest_playsdk_partial", QStringLiteral("libplay.so")));
        ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_partial", QStringLiteral("open.so")));
        // Sets the mode outright, whatever the umask, so that group and others may write this
        // library.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.SdkDir() + QStringLiteral("/open.so")).constData(), 0777), 0);
        QFile extra(tree.SdkDir() + QStringLiteral("/extra.bin"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.close();
        // The name outside.so has neither a ".." nor a leading slash, so only following the link
        // shows that the file lies elsewhere.
        ASSERT_TRUE(QFile::link(QStringLiteral(WD_TEST_PLUGIN_DIR "/libwdtest_netsdk_partial.so"),
                                tree.SdkDir() + QStringLiteral("/outside.so")));
        ASSERT_TRUE(tree.WriteCatalogue(c.xml));

        CountingTips tips;
        CSDKLoader loader(&tips);
        loader.LoadFile(tree.SdkDir() + QStringLiteral("/SDKInfo.xml"));
        std::vector<int> net, play;
        for (const auto &e : loader.NetSDKs())
            net.push_back(e.first);
        for (const auto &e : loader.PlaySDKs())
            play.push_back(e.first);
        // The comparison includes the order, so the families must come out ascending as well as
        // complete.
        EXPECT_EQ(net, c.netFamilies);
        EXPECT_EQ(play, c.playFamilies);
        EXPECT_EQ(tips.shown, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(tips.lastText, QStringLiteral("System.An error is accured on loading SDK!"));
        }
        if (!c.info1.empty()) {
            _SDK_ENABEL family;
            // Reached by the case with the repeated family: its label must be "second", so the
            // later entry has replaced the earlier one in the data centre too, not just in the
            // loader's map.
            ASSERT_EQ(CDataCenter::Instance()->GetSDKFacInfo(1, family), 0);
            EXPECT_STREQ(family.label, c.info1.c_str());
            EXPECT_TRUE(family.enabled);
        }
    }
}

// A catalogue that cannot be read is told to the operator at start, with its
// path and why, and stays as it is.
TEST(Catalogue, AnUnreadableCatalogueIsReportedAndLeftInPlace)
{
    // A folder cannot be expressed as file content, so it needs a form of its own.
    enum Form { Bytes, Folder };
    // Each why is a fragment of the English reason. The garbage case passes its length of 13
    // because the data begins with a zero byte, which would otherwise end the string at once. The
    // over-the-cap case is well formed and has both sections, but its comment alone fills
    // kMaxSdkCatalogueBytes, so only the size can be the reason for refusing it.
    const struct {
        const char *name;
        Form form;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"empty", Bytes, QByteArray(), "empty"},
        {"not XML", Bytes, "<NetSDK><Total", "not well formed"},
        {"cut short", Bytes, "<NetSDK><Total Number='1'><NetSDKName path='libnet.so' fac='1' decode='1'/></Total>"
                             "</NetSDK><PlaySDK><Total Num", "not well formed"},
        {"no PlaySDK section", Bytes, "<NetSDK><Total Number='1'><NetSDKName path='libnet.so' fac='1' decode='1'/>"
                                      "</Total></NetSDK>", "names no device plug-in or no play plug-in"},
        {"garbage", Bytes, QByteArray("\x00\xff\xfe binary \x01\x02", 13), "not well formed"},
        {"over the cap", Bytes, "<NetSDK/><PlaySDK/><!--" + QByteArray(kMaxSdkCatalogueBytes, 'x') + "-->", "over the cap"},
        {"a folder in its place", Folder, QByteArray(), "folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogicTree tree;
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_partial", QString::fromLatin1(kNet)));
        const QString path = tree.SdkDir() + QStringLiteral("/SDKInfo.xml");
        if (c.form == Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        // Damage reports are numbered across the process. Noting the last number first limits the
        // check below to what this load adds.
        const uint64_t before = AtomicFile::LastDamageReport();

        CountingTips tips;
        CSDKLoader loader(&tips);
        loader.LoadFile(path);
        // Nothing is taken from a damaged file, not even the complete NetSDK section that the "cut
        // short" case contains.
        EXPECT_TRUE(loader.NetSDKs().empty());
        ASSERT_EQ(tips.shown, 1);
        EXPECT_TRUE(tips.lastText.startsWith(
            QStringLiteral("System.The plug-in catalogue cannot be read, so no device can be reached: ") + path))
            << tips.lastText.toStdString();
        const auto reports = AtomicFile::DamageReportsSince(before);
        ASSERT_EQ(reports.size(), 1u);
        // The reason is matched in English, while the box must show the same reason as translated
        // by Tr, in brackets.
        EXPECT_TRUE(reports[0].reason.English().contains(QLatin1String(c.why))) << reports[0].reason.English().toStdString();
        EXPECT_TRUE(tips.lastText.contains(QStringLiteral("(%1)").arg(Tr(reports[0].reason)))) << tips.lastText.toStdString();
        EXPECT_EQ(reports[0].path, path);
        // An empty keptAs goes with the checks below: the catalogue stays under its own name, with
        // the same bytes.
        EXPECT_TRUE(reports[0].keptAs.isEmpty());
        if (c.form == Folder) {
            EXPECT_TRUE(QFileInfo(path).isDir());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes) << "left as it was";
        }
    }
}

TEST(Catalogue, TheManagerLoadsEachFamilyOnceAndKeepsTheDecodeTable)
{
    LogicTree tree;
    ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_partial", QStringLiteral("libnet.so")));
    ASSERT_TRUE(tree.AddPlugin("wdtest_playsdk_partial", QStringLiteral("libplay.so")));
    // Family 1 decodes with type 5, family 12 (beyond ten) with 7, which no
    // PlaySDK entry has; family 3's library is missing.
    ASSERT_TRUE(tree.WriteCatalogue(CatalogueXml(
        {{"libnet.so", 1, 5}, {"libnet.so", 12, 7}, {"libmissing.so", 3, 5}}, {{"libplay.so", 5}})));
    CSDKManager *manager = CSDKManager::Instance();
    manager->CreateAllSDKMoudle();
    manager->CreateAllSDKMoudle();

    // Families 1 and 12 have modules. Family 3 has none because its library is missing, yet its
    // decode type 5 stays in the table, as the lookup further down shows.
    EXPECT_EQ(manager->GetNetSDKNum(), 2);
    ASSERT_NE(manager->GetNetSDK(FromInt<PluginFamily>(1)), nullptr);
    EXPECT_EQ(ToInt(manager->GetNetSDK(FromInt<PluginFamily>(1))->Family()), 1);
    EXPECT_EQ(manager->GetNetSDK(FromInt<PluginFamily>(3)), nullptr);
    EXPECT_EQ(manager->GetPlaySDKType(FromInt<PluginFamily>(1)), 5);
    EXPECT_EQ(manager->GetPlaySDKType(FromInt<PluginFamily>(12)), 7);
    EXPECT_EQ(manager->GetPlaySDKType(FromInt<PluginFamily>(3)), 5);
    // Families without an entry give -1, whether they fall between listed ones (2, 9, 10, 11), lie
    // below them (0, -1) or far beyond (1 << 20).
    for (int family : {0, 2, 9, 10, 11, -1, 1 << 20})
        EXPECT_EQ(manager->GetPlaySDKType(FromInt<PluginFamily>(family)), -1) << family;
    // The two lookups chain: family 1 leads to type 5, which has a module. Family 12 leads to type
    // 7, which has none, so the chain ends in null and callers must check for that.
    EXPECT_NE(manager->GetPlaySDK(manager->GetPlaySDKType(FromInt<PluginFamily>(1))), nullptr);
    EXPECT_EQ(manager->GetPlaySDK(manager->GetPlaySDKType(FromInt<PluginFamily>(12))), nullptr);

    // The plug-in was initialised with the family of the last module made;
    // a second CreateAllSDKMoudle made none.
    PluginControls controls(QFileInfo(tree.SdkDir() + QStringLiteral("/libnet.so")).canonicalFilePath());
    ASSERT_TRUE(controls.isValid());
    // Both families use the same libnet.so, so the plug-in holds one value: family 12, set after
    // family 1.
    EXPECT_EQ(controls.Get<int (*)()>("WdTest_InitFamily")(), 12);

    // Two walks at once do not disturb each other.
    SDKCursor a, b;
    EXPECT_EQ(ToInt(manager->GetFirstNetSDK(a)->Family()), 1);
    EXPECT_EQ(ToInt(manager->GetFirstNetSDK(b)->Family()), 1);
    EXPECT_EQ(ToInt(manager->GetNextNetSDK(a)->Family()), 12);
    EXPECT_EQ(manager->GetNextNetSDK(a), nullptr);
    EXPECT_EQ(manager->GetNextNetSDK(a), nullptr);
    EXPECT_EQ(ToInt(manager->GetNextNetSDK(b)->Family()), 12);
    SDKCursor p;
    EXPECT_EQ(manager->GetFirstPlaySDK(p)->Type(), 5);
    EXPECT_EQ(manager->GetNextPlaySDK(p), nullptr);
}

TEST(Catalogue, MissingFunctionsReadAsFailureAndBoolsCountByTheirLowByte)
{
    LogicTree tree;
    ASSERT_TRUE(tree.AddPlugin("wdtest_netsdk_partial", QStringLiteral("libnet.so")));
    ASSERT_TRUE(tree.AddPlugin("wdtest_playsdk_partial", QStringLiteral("libplay.so")));
    ASSERT_TRUE(tree.WriteCatalogue(CatalogueXml({{"libnet.so", 1, 5}}, {{"libplay.so", 5}})));
    CSDKManager::Instance()->CreateAllSDKMoudle();
    CNetSDKMoudle *net = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(1));
    CPlaySDKModule *play = CSDKManager::Instance()->GetPlaySDK(5);
    ASSERT_TRUE(net && play);

    _Out_DevInfo info{};
    char text[] = "x";
    Qon_PtzCfgParam ptz{};
    for (int round = 0; round < 2; ++round) { // the second round reads the cached addresses
        // The partial plug-in has no login, and 0 is the value that tells a caller the login
        // failed.
        EXPECT_EQ(net->KQRv_LoginDevice(text, 1, text, text, info, 0), 0);
        EXPECT_FALSE(net->KQRv_SendPtzCtrl(1, 0, PtzCommand::Down, &ptz, nullptr, 0, false));
        EXPECT_FALSE(net->KQRv_IoControl(1, 1, nullptr, 4)) << "256 has a low byte of 0";
        EXPECT_TRUE(net->KQRv_MakeKeyFrame(1, 0, 0)) << "0x101 has a low byte of 1";
        // An argument of 41 coming back as 42 shows that this call really reaches the library and
        // that its result is passed on.
        EXPECT_EQ(net->KQRv_StopRealPlay(41, 0, 0), 42);
        EXPECT_FALSE(net->KQRv_GetDevConfig(1, 1, -1, nullptr, nullptr, 0, 0, false));

        EXPECT_TRUE(play->PlayApi_OpenStreamEx(3, 7680000, PLAYAPI_STREAM_LIVE, nullptr, 1, 0));
        unsigned char data[4] = {};
        EXPECT_TRUE(play->PlayApi_InputData(3, data, sizeof data, 0));
        EXPECT_FALSE(play->PlayApi_StartPlay(3, nullptr));
        EXPECT_EQ(play->PlayApi_GetPlayPos(3), 0.0f);
        // 70,000 - 65,536 = 4,464, which is what remains when only 16 bits of the result are kept.
        EXPECT_EQ(play->PlayApi_GetVolume(3), 4464) << "70,000 read by its low 16 bits";
        EXPECT_FALSE(play->PlayApi_RefreshPlay(3));
        // Filled with 9 beforehand, so zeros afterwards can only come from the call. A failed read
        // must clear the outputs so that callers never use stale values.
        long colours[4] = {9, 9, 9, 9};
        EXPECT_FALSE(play->PlayApi_GetColor(3, 0, &colours[0], &colours[1], &colours[2], &colours[3]));
        EXPECT_EQ(colours[0] + colours[1] + colours[2] + colours[3], 0);
    }

    // A module without a library answers everything with its failure value.
    CNetSDKMoudle none(PluginFamily::OtherMaker4, nullptr);
    EXPECT_EQ(none.KQRv_LoginDevice(text, 1, text, text, info, 0), 0);
    EXPECT_FALSE(none.KQRv_MakeKeyFrame(1, 0, 0));
    // Returns nothing to compare; the point is that it comes back at all.
    none.KQRv_Logout(1);
    CPlaySDKModule noPlay(4, nullptr);
    EXPECT_FALSE(noPlay.PlayApi_OpenStreamEx(0, 1, PLAYAPI_STREAM_LIVE, nullptr, 1, 0));
    EXPECT_EQ(noPlay.PlayApi_GetSourceBufferRemain(0), 0u);
    // FN_COUNT is one past the last function, so it has no name. The two names below would differ
    // if the table had slipped against the enum.
    EXPECT_EQ(CNetSDKMoudle::FunctionName(CNetSDKMoudle::FN_COUNT), nullptr);
    EXPECT_STREQ(CNetSDKMoudle::FunctionName(CNetSDKMoudle::FN_SetConfigOverNet), "KQRV_SetConfigOverNet");
    EXPECT_STREQ(CPlaySDKModule::FunctionName(CPlaySDKModule::FN_CloseAudioRecord), "PlayApi_CloseAudioRecord");
}
