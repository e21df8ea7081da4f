/*
 * Checks that a list of drive paths survives saving and loading, that damaged files stop the read
 * at a known point, and that the list's cursor stays usable while paths are removed. Files live in
 * a temporary directory and are compared byte for byte with expected text or a golden file. The
 * Paths helper reads a list through the same cursor that the end of the second test steps by hand.
 */
#include "XMLDriveManage.h"
#include "XmlFileTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace xmltest;

namespace {

// Walks with the object's own cursor and leaves it at the end, so a walk in progress cannot
// continue after this call.
QStringList Paths(XMLDriveManage &drives)
{
    QStringList out;
    QString path;
    for (int r = drives.GetFirstPath(path); r == 0; r = drives.GetNextPath(path))
        out << path;
    return out;
}

} // namespace

TEST(XMLDriveManage, RoundTripsInTheGoldenLayout)
{
    QTemporaryDir tmp;
    const QByteArray path = tmp.filePath("drives.xml").toUtf8();
    XMLDriveManage drives;
    ASSERT_EQ(drives.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DrivesInfo/>\n");
    ASSERT_EQ(drives.loadFile(path), 0);
    EXPECT_TRUE(Paths(drives).isEmpty());

    EXPECT_TRUE(drives.AddPath("/media/rec"));
    EXPECT_TRUE(drives.AddPath("/media/Rec")) << "paths differing in case are two";
    EXPECT_FALSE(drives.AddPath("/media/rec"));
    EXPECT_TRUE(drives.AddPath(QString::fromUtf8("/srv/vidéo & \"backup\"")));
    ASSERT_EQ(drives.saveFile(path), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(GoldenPath("drives.xml")));
    EXPECT_TRUE(XmllintAccepts(path));

    XMLDriveManage back;
    // This path must vanish on loading; it would show up below if loadFile added to the list
    // instead of replacing it.
    back.AddPath("/gone");
    ASSERT_EQ(back.loadFile(path), 0);
    EXPECT_EQ(Paths(back), Paths(drives));
}

TEST(XMLDriveManage, ReadingRulesAndFailures)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("drives.xml");
    XMLDriveManage drives;

    // Reading stops at the second Drive with -202, so /a stays and /c is not reached.
    WriteAll(path, R"(<DrivesInfo><Drive FilePath="/a"/><Drive/><Drive FilePath="/c"/></DrivesInfo>)");
    EXPECT_EQ(drives.loadFile(path.toUtf8()), -202);
    EXPECT_EQ(Paths(drives), QStringList{"/a"});

    WriteAll(path, R"(<DrivesInfo><Drive FilePath="/a"/><Drive FilePath="/a"/></DrivesInfo>)");
    EXPECT_EQ(drives.loadFile(path.toUtf8()), 0);
    EXPECT_EQ(Paths(drives), QStringList{"/a"}) << "a repeated path is listed once";

    WriteAll(path, R"(<Drives/>)");
    EXPECT_EQ(drives.loadFile(path.toUtf8()), -201);
    // The wrong root has already emptied the list of /a, while the missing file below leaves /kept
    // alone.
    drives.AddPath("/kept");
    EXPECT_EQ(drives.loadFile(tmp.filePath("missing.xml").toUtf8()), -102);
    EXPECT_EQ(Paths(drives), QStringList{"/kept"});
    EXPECT_EQ(drives.loadFile(nullptr), -101);
    EXPECT_EQ(drives.saveFile(nullptr), -101);
    EXPECT_EQ(drives.saveFile(UnwritablePath(tmp)), -102);

    // The cursor: -1 past the end and on every later call, path untouched.
    drives.ClearAllPath();
    QString path0 = "untouched";
    EXPECT_EQ(drives.GetFirstPath(path0), -1);
    EXPECT_EQ(path0, "untouched");
    drives.AddPath("/1");
    drives.AddPath("/2");
    drives.AddPath("/3");
    EXPECT_EQ(drives.GetFirstPath(path0), 0);
    EXPECT_EQ(drives.GetNextPath(path0), 0);
    drives.DelPath("/2");
    EXPECT_EQ(drives.GetNextPath(path0), 0);
    EXPECT_EQ(path0, "/3") << "removing the current path goes on with the next";
    EXPECT_EQ(drives.GetNextPath(path0), -1);
    drives.AddPath("/4");
    EXPECT_EQ(drives.GetNextPath(path0), -1);
    EXPECT_FALSE(drives.IsPathExist("/2"));
    drives.DelPath("/missing");
}
