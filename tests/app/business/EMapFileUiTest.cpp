// The e-map file on a temporary user folder: first use, the id counter, the
// repair of files the program does not write, hot-spot keys, picture names,
// and a damaged file that is set aside rather than written over.

#include "AtomicFile.h"
#include "DataCenter.h"
#include "MapInfoFile.h"
#include "UiHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace emap_file_test {

using tinyxml2::XMLElement;

// Each test gets a fresh fixture object and with it an empty folder of its own. CMapInfoFile takes
// its default path from the CDataCenter singleton, so SetUp has to replace the user folder there
// before a test loads or saves.
class EMapFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CDataCenter::Instance()->m_userDir = m_dir.path();
    }

    // Must name the same file as CMapInfoFile::DefaultPath(): the first-use test saves through one
    // and reads back through the other.
    QString InfoPath() const { return m_dir.path() + QStringLiteral("/maps/map.info"); }

    // Returns void because the ASSERT macros need it; a failure ends this helper and not the test
    // that called it. It may be called repeatedly in a test, as mkpath accepts an existing folder
    // and WriteOnly truncates the old text. The QFile closes on return, so the bytes are on disk
    // before the next Load.
    void WriteInfo(const QByteArray &text)
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/maps")));
        QFile file(InfoPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    // A file that can't be opened and an empty file both give an empty array, so only a comparison
    // with non-empty text proves that the file exists.
    QByteArray ReadInfo() const
    {
        QFile file(InfoPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray Print(tinyxml2::XMLDocument &doc)
    {
        tinyxml2::XMLPrinter printer;
        // The default printer is the indented one with four spaces a level, the layout Save is
        // expected to write. The text is copied out because the printer's buffer ends with this
        // function.
        doc.Print(&printer);
        return QByteArray(printer.CStr());
    }

    QTemporaryDir m_dir;
};

TEST_F(EMapFile, FirstUseStartsFromTheSkeletonAndSavesTheFileLayout)
{
    CMapInfoFile file;
    // The temporary folder has no maps folder yet and the test does not make one, so the Save
    // below has to create it too.
    EXPECT_EQ(file.Load(CMapInfoFile::DefaultPath()), CMapInfoFile::LoadState::Missing);
    EXPECT_EQ(file.Counter(), 10000);
    // The counter is raised first and then returned: a skeleton at 10000 hands out 10001, and
    // 10000 itself is not used as a map id.
    const int id = file.TakeMapId();
    EXPECT_EQ(id, 10001);
    ASSERT_NE(file.AppendImg(id, QStringLiteral("一楼 Hall"), QStringLiteral("floor.png"), QString()), nullptr);
    ASSERT_NE(file.AppendScene(id), nullptr);
    CReason error;
    ASSERT_TRUE(file.Save(&error)) << error.English().toStdString();

    // The comparison is byte for byte, so attribute order, indentation and the final newline are
    // all part of the file format. The null description is written as an empty attribute, and
    // parentid is 0 although the caller gives none.
    const QByteArray expected = QStringLiteral("<EMAPDATA>\n"
                                               "    <GlobalID id=\"10001\"/>\n"
                                               "    <IMGINFO>\n"
                                               "        <IMG id=\"10001\" name=\"一楼 Hall\" image=\"floor.png\" desc=\"\" parentid=\"0\"/>\n"
                                               "    </IMGINFO>\n"
                                               "    <MAPINFO>\n"
                                               "        <SCENE id=\"10001\"/>\n"
                                               "    </MAPINFO>\n"
                                               "</EMAPDATA>\n")
                                    .toUtf8();
    EXPECT_EQ(ReadInfo(), expected);

    // A second object knows only what reached the disk. That it continues with 10002 shows that
    // the counter is saved with the maps.
    CMapInfoFile again;
    EXPECT_EQ(again.Load(CMapInfoFile::DefaultPath()), CMapInfoFile::LoadState::Read);
    EXPECT_EQ(CMapInfoFile::TextAttribute(again.FindImg(10001), "name"), QStringLiteral("一楼 Hall"));
    EXPECT_NE(again.FindScene(10001), nullptr);
    EXPECT_EQ(again.TakeMapId(), 10002);
}

TEST_F(EMapFile, TheCounterIgnoresExistingIdsAndStopsWhereKeysEnd)
{
    // The counter stands above the highest IMG id on purpose. The next id is 10007 + 1 = 10008,
    // not 10002 + 1 = 10003, so ids of removed maps are not handed out again.
    WriteInfo("<EMAPDATA><GlobalID id=\"10007\"/><IMGINFO><IMG id=\"10001\"/><IMG id=\"10002\"/></IMGINFO>"
              "<MAPINFO/></EMAPDATA>");
    CMapInfoFile file;
    ASSERT_EQ(file.Load(InfoPath()), CMapInfoFile::LoadState::Read);
    EXPECT_EQ(file.TakeMapId(), 10008);
    EXPECT_STREQ(file.GlobalId()->Attribute("id"), "10008");

    // 2097151 is the last usable id because a hot-spot key is id * 1024 plus up to 1023: 2097151 *
    // 1024 + 1023 = 2147483647, the largest 32-bit int. After it TakeMapId returns 0 and leaves
    // the stored counter alone.
    WriteInfo("<EMAPDATA><GlobalID id=\"2097150\"/><IMGINFO/><MAPINFO/></EMAPDATA>");
    ASSERT_EQ(file.Load(InfoPath()), CMapInfoFile::LoadState::Read);
    EXPECT_EQ(file.TakeMapId(), 2097151);
    EXPECT_EQ(file.TakeMapId(), 0);
    EXPECT_STREQ(file.GlobalId()->Attribute("id"), "2097151");
}

// Files the program does not write come back whole and usable: missing
// parts are added, the rest stays as it was.
TEST_F(EMapFile, RepairsWhatTheEditorNeeds)
{
    struct Case
    {
        const char *file;
        const char *printed;
    };
    // The first row lacks all three parts. The second keeps its foreign root name and its order,
    // gets an id on the bare GlobalID, and has IMGINFO appended at the end. The third is complete,
    // so its low counter 12, its declaration and the unknown NOTE stay.
    const Case cases[] = {
        {"<EMAPDATA/>",
         "<EMAPDATA>\n    <GlobalID id=\"10000\"/>\n    <IMGINFO/>\n    <MAPINFO/>\n</EMAPDATA>\n"},
        {"<MAPS><MAPINFO><SCENE id=\"3\"/></MAPINFO><GlobalID/></MAPS>",
         "<MAPS>\n    <MAPINFO>\n        <SCENE id=\"3\"/>\n    </MAPINFO>\n    <GlobalID id=\"10000\"/>\n"
         "    <IMGINFO/>\n</MAPS>\n"},
        {"<?xml version=\"1.0\"?>\n<EMAPDATA><GlobalID id=\"12\"/><IMGINFO/><MAPINFO/><NOTE/></EMAPDATA>",
         "<?xml version=\"1.0\"?>\n<EMAPDATA>\n    <GlobalID id=\"12\"/>\n    <IMGINFO/>\n    <MAPINFO/>\n"
         "    <NOTE/>\n</EMAPDATA>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        WriteInfo(c.file);
        CMapInfoFile file;
        ASSERT_EQ(file.Load(InfoPath()), CMapInfoFile::LoadState::Read);
        // Checked before Save, so the repair has to happen in Load already; the file is then
        // expected to hold the same text.
        EXPECT_EQ(Print(file.Document()), QByteArray(c.printed));
        ASSERT_TRUE(file.Save());
        EXPECT_EQ(ReadInfo(), QByteArray(c.printed));
    }
}

TEST_F(EMapFile, ADamagedFileIsSetAsideByTheFirstSaveOnly)
{
    // Cut off inside the IMG tag, so parsing fails although the counter 10004 is still legible.
    // The checks below expect 10000 and no IMG: nothing is salvaged from the part before the cut.
    const QByteArray damaged = "<EMAPDATA><GlobalID id=\"10004\"/><IMGINFO><IMG id=\"10001\"";
    WriteInfo(damaged);
    // The report number may already be above zero from other tests in the process, so only its
    // growth is checked.
    const std::uint64_t before = AtomicFile::LastDamageReport();
    {
        // A window that only reads (the viewer) leaves the file alone.
        CMapInfoFile viewer;
        EXPECT_EQ(viewer.Load(InfoPath()), CMapInfoFile::LoadState::Damaged);
        EXPECT_EQ(viewer.Counter(), 10000);
        EXPECT_EQ(viewer.FindImg(10001), nullptr);
    }
    EXPECT_EQ(ReadInfo(), damaged);
    EXPECT_GT(AtomicFile::LastDamageReport(), before);

    CMapInfoFile editor;
    ASSERT_EQ(editor.Load(InfoPath()), CMapInfoFile::LoadState::Damaged);
    ASSERT_TRUE(editor.Save());
    const QStringList aside = QDir(m_dir.path() + QStringLiteral("/maps"))
                                  .entryList({QStringLiteral("map.info.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_dir.path() + QStringLiteral("/maps/") + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_TRUE(ReadInfo().startsWith("<EMAPDATA>\n    <GlobalID id=\"10000\"/>"));

    // The saved skeleton is an ordinary file from then on.
    ASSERT_TRUE(editor.Save());
    // Still one copy after the second Save: a successful save ends the damaged state, so the good
    // file is not set aside in its turn.
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/maps"))
                  .entryList({QStringLiteral("map.info.broken-*")}, QDir::Files)
                  .size(),
              1);
}

TEST_F(EMapFile, AFileWithoutAnElementIsDamagedAndReadsAsASkeleton)
{
    // A fragment with closing tags but no opening ones, then two texts that are well-formed as far
    // as they go but hold no element. A successful parse is therefore not enough for
    // LoadState::Read; there must be a root element.
    for (const QByteArray &text : {QByteArray(" id=\"2097152\" channel=\"512\"/></SCENE></MAPINFO>"),
                                   QByteArray("<!-- maps -->"), QByteArray("<?xml version=\"1.0\"?>")}) {
        SCOPED_TRACE(text.constData());
        WriteInfo(text);
        CMapInfoFile file;
        EXPECT_EQ(file.Load(InfoPath()), CMapInfoFile::LoadState::Damaged);
        EXPECT_EQ(file.Counter(), 10000);
        EXPECT_NE(file.ImgInfo(), nullptr);
        EXPECT_NE(file.MapInfo(), nullptr);
        EXPECT_EQ(ReadInfo(), text);
    }
}

TEST_F(EMapFile, EmptyAndBlankFilesReadAsFirstUse)
{
    // Nothing can be lost from a file of zero length or pure white space, so it counts as Missing,
    // unlike the texts without an element in the test above.
    for (const QByteArray &text : {QByteArray(), QByteArray("  \n")}) {
        WriteInfo(text);
        CMapInfoFile file;
        EXPECT_EQ(file.Load(InfoPath()), CMapInfoFile::LoadState::Missing);
        EXPECT_NE(file.ImgInfo(), nullptr);
        EXPECT_NE(file.MapInfo(), nullptr);
    }
}

TEST_F(EMapFile, HotSpotKeys)
{
    struct Case
    {
        const char *element;
        int key;
    };
    // A key is id * 1024 + channelType * 512 + channel, so id 7, type 1, channel 2 gives 7168 +
    // 512 + 2 = 7682. Valid ranges are 0 to 2097151 for the id, 0 to 511 for the channel and 0 or
    // 1 for the type; anything outside, or a missing id, gives -1. Map links use id * 1024 alone,
    // the same number as alarm input 0 of a device with that id.
    const Case cases[] = {
        {"<IDEV id=\"7\" channel=\"2\" channelType=\"1\"/>", 7 * 1024 + 512 + 2},
        {"<IDEV id=\"7\" channel=\"2\" channelType=\"0\"/>", 7 * 1024 + 2},
        // Without channelType an IDEV is a video channel.
        {"<IDEV id=\"7\" channel=\"2\"/>", 7 * 1024 + 512 + 2},
        {"<IDEV id=\"7\" channelType=\"0\"/>", 7 * 1024},
        {"<IIMG id=\"10001\" posx=\"1\" posy=\"2\"/>", 10001 * 1024},
        {"<IMG id=\"10001\" name=\"a\"/>", 10001 * 1024},
        {"<IDEV id=\"2097151\" channel=\"511\" channelType=\"1\"/>", 2097151 * 1024 + 512 + 511},
        {"<IDEV id=\"0\" channel=\"0\" channelType=\"0\"/>", 0},
        {"<IDEV channel=\"1\" channelType=\"1\"/>", -1},
        {"<IDEV id=\"2097152\" channel=\"0\" channelType=\"1\"/>", -1},
        {"<IDEV id=\"-1\" channel=\"0\" channelType=\"1\"/>", -1},
        {"<IDEV id=\"3\" channel=\"512\" channelType=\"1\"/>", -1},
        {"<IDEV id=\"3\" channel=\"-1\" channelType=\"1\"/>", -1},
        {"<IDEV id=\"3\" channel=\"0\" channelType=\"2\"/>", -1},
        {"<IIMG id=\"2097152\"/>", -1},
        {"<IIMG id=\"99999999999999999999\"/>", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.element), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(CMapInfoFile::HotSpotKey(doc.FirstChildElement()), c.key);
    }
    // The arguments are id, channel, type in that order: 5 * 1024 + 3 = 5123. The ranges are
    // checked here as well, so a type of 2 does not spill into the id bits.
    EXPECT_EQ(CMapInfoFile::MakeKey(5, 3, 0), 5 * 1024 + 3);
    EXPECT_EQ(CMapInfoFile::MakeKey(5, 3, 2), -1);
}

TEST_F(EMapFile, PicturesAreOnlyPlainNamesInsideTheMapsFolder)
{
    const QString folder = m_dir.path() + QStringLiteral("/maps/");
    EXPECT_EQ(CMapInfoFile::PicturePath(QStringLiteral("floor.png")), folder + QStringLiteral("floor.png"));
    // Two dots inside a name are fine; only a name that consists of them, or one with a slash or
    // backslash, is refused with an empty path. The files need not exist, as none is created here.
    EXPECT_EQ(CMapInfoFile::PicturePath(QStringLiteral("plan..v2.jpg")), folder + QStringLiteral("plan..v2.jpg"));
    for (const char *bad : {"", ".", "..", "../floor.png", "sub/floor.png", "/etc/floor.png", "a\\b.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(CMapInfoFile::PicturePath(QString::fromUtf8(bad)).isEmpty());
    }
}

} // namespace emap_file_test
