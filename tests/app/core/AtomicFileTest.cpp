#include "AtomicFile.h"

#include "XmlFileTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <csignal>
#include <sys/resource.h>

using namespace xmltest;

TEST(AtomicFile, WritesAndReplacesWhole)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    ASSERT_TRUE(AtomicFile::Write(path, "second"));
    EXPECT_EQ(ReadAll(path), "second");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicFile, PrivateFilesAreOwnerOnly)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("secret.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "x", true));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A full disk is in SaveFailuresTest.cpp.
TEST(AtomicFile, AWriteCutShortLeavesThePreviousFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "kept"));

    // A file size limit cuts the write short, even for root.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    CReason error;
    const bool written = AtomicFile::Write(path, QByteArray(4096, 'x'), false, &error);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(written);
    EXPECT_TRUE(error.Is("Reason.it could not be written whole")) << error.English().toStdString();
    EXPECT_EQ(ReadAll(path), "kept");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicFile, SaveXmlPrintsTheDocument)
{
    QTemporaryDir tmp;
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    doc.InsertEndChild(doc.NewElement("root"))->ToElement()->SetAttribute("n", 3);
    const QString path = tmp.filePath("d.xml");
    ASSERT_TRUE(AtomicFile::SaveXml(doc, path));
    tinyxml2::XMLDocument back;
    ASSERT_EQ(back.LoadFile(path.toUtf8().constData()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(back.RootElement()->IntAttribute("n"), 3);
    EXPECT_FALSE(ReadAll(path).contains('\0'));
}

TEST(AtomicFile, SetAsideKeepsEveryBrokenCopy)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("data.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "<broken"));
    const QString first = AtomicFile::SetAside(path);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(AtomicFile::Write(path, "<broken again"));
    const QString second = AtomicFile::SetAside(path);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(first), "<broken");
    EXPECT_EQ(ReadAll(second), "<broken again");
    EXPECT_TRUE(AtomicFile::SetAside(tmp.filePath("missing.xml")).isEmpty());
}
