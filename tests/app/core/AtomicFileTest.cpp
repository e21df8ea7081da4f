/*
 * Checks that AtomicFile replaces a file whole or leaves the old one, and that what stands at a
 * path can be moved aside (SetAside) or kept under a second name (KeepCopy, KeepCopyAside) without
 * harm to an earlier copy. Each test works in a temporary folder of its own and reads the result
 * back from disk. In the tests with rows, make puts something at the path first, and the loop
 * clears up so that the next row finds the place free.
 */
#include "AtomicFile.h"

#include "XmlFileTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace xmltest;

TEST(AtomicFile, WritesAndReplacesWhole)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    ASSERT_TRUE(AtomicFile::Write(path, "second"));
    EXPECT_EQ(ReadAll(path), "second");
    // A second entry would be something the replacing left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicFile, PrivateFilesAreOwnerOnly)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("secret.xml");
    ASSERT_TRUE(AtomicFile::Write(path, "x", true));
    // The mask keeps just the read bits of group and others, so the owner's bits do not matter
    // here.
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
    // With SIGXFSZ ignored, a write past the limit fails with an error the code can handle; by
    // default the signal would end the whole test program.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Just the soft limit goes down, to 8 bytes against the 4096 written below. A process without
    // special rights can raise it again up to the hard limit, which the restoring relies on.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    CReason error;
    const bool written = AtomicFile::Write(path, QByteArray(4096, 'x'), false, &error);
    // Put back before any check, since the limit holds for the whole process and would also cut
    // short test output that goes to a file.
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
    // The size tinyxml2's printer reports counts the closing zero, so a save that wrote that many
    // bytes would end the file with a zero byte.
    EXPECT_FALSE(ReadAll(path).contains('\0'));
}

// What stands in a file's place is moved aside as it stands, never through
// a link: a link (to nothing, or to a file left as it is), a folder with
// what it holds. A copy set aside before is never written over.
TEST(AtomicFile, SetAsideMovesWhatStandsThereAsItIs)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("tree.lock");
    const QString target = tmp.filePath("target");
    ASSERT_TRUE(AtomicFile::Write(target, "left alone"));
    // Held in a variable because the rows use its constData() later, inside the loop.
    const QByteArray link = QFile::encodeName(path);
    const struct {
        const char *what;
        std::function<bool()> make;
    } rows[] = {
        {"a link to nothing", [&] { return ::symlink("gone", link.constData()) == 0; }},
        {"a link to a file", [&] { return ::symlink(QFile::encodeName(target).constData(), link.constData()) == 0; }},
        {"a folder", [&] { return QDir().mkpath(path + "/inside"); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QStringList copies;
        // Both rounds can fall in the same second, so the time in the name is not enough to keep
        // the second copy off the first.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(row.make());
            // Noted before the move, since afterwards nothing is left at the path to compare with.
            // Inside the loop this bool hides the path bytes of the same name.
            const bool link = QFileInfo(path).isSymLink();
            const QString linkTarget = QFileInfo(path).symLinkTarget();
            const QString aside = AtomicFile::SetAside(path);
            ASSERT_FALSE(aside.isEmpty());
            // exists() follows links and is false for a link to nothing, so isSymLink() is needed
            // to see that the link itself has gone.
            EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
            EXPECT_FALSE(copies.contains(aside));
            copies << aside;
            // Goes through the earlier copies again too, so the second round also shows the first
            // copy unharmed.
            for (const QString &copy : copies) {
                const QFileInfo kept(copy);
                EXPECT_EQ(kept.isSymLink(), link) << copy.toStdString();
                EXPECT_EQ(kept.symLinkTarget(), linkTarget) << copy.toStdString();
                // Only the folder row has something inside, so it must be found exactly when the
                // copy is no link.
                EXPECT_EQ(QFileInfo(copy + "/inside").isDir(), !link) << copy.toStdString();
            }
        }
        EXPECT_EQ(ReadAll(target), "left alone");
        for (const QString &copy : copies) {
            // QFile::remove takes away the link and not the file it names; a folder with contents
            // needs removeRecursively.
            if (QFileInfo(copy).isSymLink()) {
                ASSERT_TRUE(QFile::remove(copy));
            } else {
                ASSERT_TRUE(QDir(copy).removeRecursively());
            }
        }
    }
}

// A file kept under a second name stays in its place, and the copy outlives
// a save over it: a second link, or on another disk, which no link reaches,
// a copy of its bytes and mode. Anything but a regular file is not kept, and
// nothing is left at the copy's name.
TEST(AtomicFile, AKeptFileStaysInPlaceAndItsCopyOutlivesASaveOverIt)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("userinfo.xml");
    const QByteArray place = QFile::encodeName(path);
    struct stat here {};
    // The device number tells whether another folder lies on a different file system, where a hard
    // link to this one cannot be made.
    ASSERT_EQ(::stat(QFile::encodeName(tmp.path()).constData(), &here), 0);
    // Another disk: the shared memory one, else the folder the test runs in.
    std::unique_ptr<QTemporaryDir> other;
    for (const QString &base : {QStringLiteral("/dev/shm"), QDir::currentPath()}) {
        struct stat st {};
        if (::stat(QFile::encodeName(base).constData(), &st) == 0 && st.st_dev != here.st_dev) {
            other = std::make_unique<QTemporaryDir>(base + QStringLiteral("/wd-keep-XXXXXX"));
            if (other->isValid())
                break;
            // A folder that could not be made is dropped and the next base tried. If none works,
            // other stays null and its row is noted as not tested.
            other.reset();
        }
    }
    // Sets mode 0640 by hand, so that a copy with the usual 0644 or 0600 would be noticed.
    const auto file = [&] {
        return AtomicFile::Write(path, "as found") && ::chmod(place.constData(), 0640) == 0;
    };
    const struct {
        const char *what;
        std::function<bool()> make;
        bool otherDisk;
        bool kept;
    } rows[] = {
        {"a file, by a second link", file, false, true},
        {"a file on another disk, by a copy", file, true, true},
        {"a folder", [&] { return QDir().mkpath(path + "/inside"); }, false, false},
        {"a link to a file",
         [&] {
             const QString target = tmp.filePath("target");
             return AtomicFile::Write(target, "x")
                 && ::symlink(QFile::encodeName(target).constData(), place.constData()) == 0;
         },
         false, false},
        {"nothing", [] { return true; }, false, false},
    };
    // Collects the rows this machine cannot make. GTEST_SKIP leaves the test at once, so it waits
    // until all other checks have run.
    std::string notMade;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.otherDisk && !other) {
            notMade += std::string(row.what) + ": no other disk to write on; ";
            continue;
        }
        // Clears what the last row left: this call takes a folder, the next one a file or a link.
        QDir(path).removeRecursively();
        QFile::remove(path);
        ASSERT_TRUE(row.make());
        const QString copy = (row.otherDisk ? other->path() : tmp.path()) + QStringLiteral("/copy");
        EXPECT_EQ(AtomicFile::KeepCopy(path, copy), row.kept);
        struct stat kept {}, found {};
        // lstat and not stat, so that even a link to nothing at the copy's name counts as
        // something left there.
        EXPECT_EQ(::lstat(QFile::encodeName(copy).constData(), &kept) == 0, row.kept);
        if (!row.kept)
            continue;
        ASSERT_EQ(::lstat(place.constData(), &found), 0);
        EXPECT_EQ(ReadAll(path), "as found") << "left in place";
        // A second link is the same file and has the same inode; the copy on the other disk is a
        // file of its own.
        EXPECT_EQ(kept.st_ino == found.st_ino, !row.otherDisk);
        EXPECT_EQ(kept.st_mode & 07777, 0640u);
        // The save has to put a new file in place. Writing into the old one would change the copy
        // as well, since a second link shares its bytes.
        ASSERT_TRUE(AtomicFile::Write(path, "new"));
        EXPECT_EQ(ReadAll(path), "new");
        EXPECT_EQ(ReadAll(copy), "as found");
        ASSERT_TRUE(QFile::remove(copy));
    }

    // Kept aside beside it, each time under a name of its own.
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    const QString first = AtomicFile::KeepCopyAside(path);
    ASSERT_TRUE(AtomicFile::Write(path, "second"));
    const QString second = AtomicFile::KeepCopyAside(path);
    EXPECT_TRUE(first.startsWith(path + ".broken-")) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(first), "first");
    EXPECT_EQ(ReadAll(second), "second");
    EXPECT_EQ(ReadAll(path), "second");
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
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
    // With nothing at the path there is no copy to name, so the answer is empty.
    EXPECT_TRUE(AtomicFile::SetAside(tmp.filePath("missing.xml")).isEmpty());
}
