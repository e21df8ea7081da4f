// The file objects, through the exported factories.
#include "FrameDeck.h"

#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// The overload is picked by the static type the unique_ptr holds, so one deleter serves both
// aliases and each object goes back through the free function that matches its factory.
struct FileDeleter
{
    void operator()(CVMFFile *f) const { VMF_FreeFile(f); }
    void operator()(CVMFFileEx *f) const { VMF_FreeFileEx(f); }
};
using FilePtr = std::unique_ptr<CVMFFile, FileDeleter>;
using FileExPtr = std::unique_ptr<CVMFFileEx, FileDeleter>;

// Reads the file from outside the object under test, so it sees only the bytes that have reached
// the file, not those an object still holds in its cache.
std::string Content(const std::string &path)
{
    const auto bytes = fdtest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A failed stat gives -1, which keeps a missing file apart from an empty one, whose size is 0.
long long SizeOf(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

} // namespace

TEST(VMFFile, OpenModes)
{
    fdtest::TempDir tmp;
    const std::string path = tmp.file("f.bin");
    const struct
    {
        const char *mode;
        const char *write;
        bool canRead;
        const char *after;
    } cases[] = {
        {"wb", "new", false, "new"},          // created or truncated, write only
        {"r", "x", true, "old content"},      // read only: the write fails
        {"a+", "+more", true, "old content+more"}, // read and append
        {"rb+", "NEW", true, "NEW content"},  // read and write in place
    };
    for (const auto &c : cases) {
        // Every row starts from the same 11 bytes, so the final content tells the modes apart:
        // "wb" leaves only "new", while "rb+" replaces the first three bytes and keeps " content".
        fdtest::WriteFile(path, "old content");
        FilePtr f(VMF_CreateFile());
        ASSERT_TRUE(f);
        ASSERT_EQ(f->Open(path.c_str(), c.mode), 1) << c.mode;
        EXPECT_EQ(f->IsOpen(), 1);
        f->Write(c.write, static_cast<unsigned>(std::strlen(c.write)));
        char buf[32];
        // The write moved the position, so the read needs the start again to find data; only the
        // mode then decides whether it gets any.
        f->SeekFromBegin(0);
        EXPECT_EQ(f->Read(buf, sizeof buf) > 0, c.canRead) << c.mode;
        EXPECT_STREQ(f->GetFilePath(), path.c_str());
        EXPECT_EQ(f->Close(), 0);
        // Compared after Close, when nothing written can still be waiting in a buffer.
        EXPECT_EQ(Content(path), c.after) << c.mode;
    }

    FilePtr f(VMF_CreateFile());
    EXPECT_EQ(f->Open(tmp.file("missing").c_str(), "r"), 0);
    EXPECT_EQ(f->Open(nullptr, "r"), 0);
    EXPECT_EQ(f->Open(path.c_str(), nullptr), 0);
    EXPECT_EQ(f->IsOpen(), 0);
    // The return values differ by method: Open gives 1 or 0, while Close gives 0 when it closed a
    // file and -1 when none was open.
    EXPECT_EQ(f->Close(), -1);

    ASSERT_EQ(f->Open(tmp.file("new").c_str(), "w"), 1);
    struct stat st;
    ASSERT_EQ(::stat(tmp.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "new files are the owner's only";
}

TEST(VMFFile, ClosedObjectFailsQuietly)
{
    FilePtr f(VMF_CreateFile());
    char buf[8];
    EXPECT_EQ(f->Read(buf, sizeof buf), 0);
    EXPECT_EQ(f->Write("x", 1), 0);
    EXPECT_EQ(f->Puts("x"), -1);
    EXPECT_EQ(f->Gets(buf, sizeof buf), nullptr);
    EXPECT_EQ(f->Scanf("%d"), -1);
    EXPECT_EQ(f->GetLength(), 0);
    EXPECT_EQ(f->GetPosition(), 0);
    EXPECT_EQ(f->SeekFromBegin(0), 0);
    EXPECT_EQ(f->Flush(), -1);
    // Both frees must accept null and simply return.
    VMF_FreeFile(nullptr);
    VMF_FreeFileEx(nullptr);
}

TEST(VMFFile, LinesSeeksAndLength)
{
    fdtest::TempDir tmp;
    const std::string path = tmp.file("lines.txt");
    FilePtr f(VMF_CreateFile());
    ASSERT_EQ(f->Open(path.c_str(), "w+"), 1);
    // 4 + 4 + 5 bytes: the count covers the line breaks in the text, and Puts adds none of its
    // own.
    EXPECT_EQ(f->Puts("one\ntwo\nthree"), 13);
    EXPECT_EQ(f->GetLength(), 13);
    EXPECT_EQ(f->GetPosition(), 13);
    ASSERT_EQ(f->SeekFromBegin(0), 1);
    char buf[64];
    EXPECT_STREQ(f->Gets(buf, sizeof buf), "one\n");
    EXPECT_EQ(f->GetPosition(), 4);
    EXPECT_STREQ(f->Gets(buf, sizeof buf), "two\n");
    EXPECT_STREQ(f->Gets(buf, sizeof buf), "three");
    EXPECT_EQ(f->Gets(buf, sizeof buf), nullptr);
    ASSERT_EQ(f->SeekFromBegin(0), 1);
    // A size of 3 leaves room for two characters and the terminator; the rest of the line, "e\n",
    // stays for the next call.
    EXPECT_STREQ(f->Gets(buf, 3), "on") << "a line longer than the buffer";
    EXPECT_STREQ(f->Gets(buf, sizeof buf), "e\n");
    // 13 - 5 = 8, the start of "three"; two further on is 10.
    EXPECT_EQ(f->SeekFromEnd(-5), 1);
    EXPECT_EQ(f->GetPosition(), 8);
    EXPECT_EQ(f->SeekFromCurrent(2), 1);
    EXPECT_EQ(f->GetPosition(), 10);
    EXPECT_EQ(f->SeekFromBegin(-1), 0);
}

TEST(VMFFileEx, CacheCollectsWritesUntilItWouldOverflow)
{
    fdtest::TempDir tmp;
    const std::string path = tmp.file("cached.bin");
    FileExPtr f(VMF_CreateFileEx());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetCacheSize(), 0u);
    ASSERT_EQ(f->Open(path.c_str(), "wb"), 1);
    ASSERT_EQ(f->SetCacheSize(1000), 0);
    EXPECT_EQ(f->SetCacheSize(1000), 0);
    const std::string a(600, 'a'), b(600, 'b');
    EXPECT_EQ(f->Write(a.data(), 600), 600);
    EXPECT_EQ(SizeOf(path), 0) << "first write cached";
    // 600 + 600 exceeds the 1000 of the cache, so the older bytes must leave before the new ones
    // are held.
    EXPECT_EQ(f->Write(b.data(), 600), 600);
    EXPECT_EQ(Content(path), a) << "second write pushes the first out and is cached";
    const std::string big(1500, 'c');
    // The 600 cached bytes have to go out before these 1500, or the file would hold them in the
    // wrong order.
    EXPECT_EQ(f->Write(big.data(), 1500), 1500);
    EXPECT_EQ(Content(path), a + b + big) << "a write larger than the cache goes straight out";
    EXPECT_EQ(f->Write("tail", 4), 4);
    ASSERT_EQ(f->SetCacheSize(64), 0);
    EXPECT_EQ(Content(path), a + b + big + "tail") << "a new cache size writes the old cache out";
    EXPECT_EQ(f->Close(), 0);
}

TEST(VMFFileEx, FreeWritesTheCacheOut)
{
    fdtest::TempDir tmp;
    const std::string path = tmp.file("freed.bin");
    CVMFFileEx *f = VMF_CreateFileEx();
    ASSERT_EQ(f->Open(path.c_str(), "wb"), 1);
    ASSERT_EQ(f->SetCacheSize(4096), 0);
    const std::string data(100, 'z');
    f->Write(data.data(), 100);
    // Proves that the data is still only in the cache, so what the file holds later was written by
    // the free.
    EXPECT_EQ(SizeOf(path), 0);
    VMF_FreeFileEx(f);
    EXPECT_EQ(Content(path), data);

    // Handed to the plain free, a cached object still writes its cache.
    f = VMF_CreateFileEx();
    // Append mode keeps the 100 bytes of the first half, and the one new byte must follow them.
    ASSERT_EQ(f->Open(path.c_str(), "a"), 1);
    ASSERT_EQ(f->SetCacheSize(4096), 0);
    f->Write("!", 1);
    VMF_FreeFile(f);
    EXPECT_EQ(Content(path), data + "!");
}
