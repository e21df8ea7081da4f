#include "AppPaths.h"
#include "AtomicFile.h"
#include "PasswordCodec.h"
#include "ReadsByMode.h"
#include "StoredSecret.h"
#include "TempAppTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Points the program at an empty tree, so no Config.ini of the build tree
// decides the key.
class PasswordCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }

    void SetKeySetting(const QString &value)
    {
        QSettings ini(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
        ini.setValue("Security/PasswordKey", value);
    }

    QByteArray ReadKeyFileText()
    {
        QFile file(PasswordKeyFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    TempAppTree m_tmp;
};

std::string Encrypt(const std::string &plain)
{
    char out[512] = {};
    EXPECT_EQ(EncryptStringEX(plain.c_str(), out, sizeof out), 1);
    return out;
}

} // namespace

// Zero padding to the next whole block (a whole extra block for a text of
// 8 bytes) and upper-case hex, here under the built-in key.
TEST_F(PasswordCodec, PaddingAndHexForm)
{
    const struct { const char *plain, *hex; } cases[] = {
        {"", "FAFBB7E62B2D4E55"},
        {"admin", "68516AF45D160A75"},
        {"1234567", "B658244FB964CE15"},
        {"12345678", "6F2BB07F715333DFFAFBB7E62B2D4E55"},
    };
    SetKeySetting("3A7E91C4D20F6B58");
    ASSERT_EQ(PasswordCodecKey(), BuiltInCodecKey());
    for (const auto &c : cases) {
        char out[64];
        memset(out, '#', sizeof out);
        EXPECT_EQ(EncryptStringEX(c.plain, out), 1);
        const size_t len = strlen(c.hex);
        EXPECT_EQ(std::string(out, len), c.hex) << c.plain;
        EXPECT_EQ(out[len], '#') << "the plain form writes no terminating zero";

        char back[128];
        memset(back, '#', sizeof back);
        EXPECT_EQ(DecryptStringEX(c.hex, back), 1);
        EXPECT_STREQ(back, c.plain);
    }
}

TEST_F(PasswordCodec, EveryTextThatFitsSurvives)
{
    for (size_t n = 0; n <= kCodecMaxPlainBytes; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i)
            plain += static_cast<char>(1 + (i * 37 + n) % 255);
        const std::string hex = Encrypt(plain);
        EXPECT_EQ(hex.size(), 2 * (n + 8 - n % 8));
        char back[kCodecMaxPlainBytes + 2];
        EXPECT_EQ(DecryptStringEX(hex.c_str(), back, sizeof back), 1) << n;
        EXPECT_EQ(std::string(back), plain) << n;
    }
    EXPECT_EQ(Encrypt(std::string(kCodecMaxPlainBytes, 'x')).size(), kCodecMaxHexChars);
}

TEST_F(PasswordCodec, RefusedTextsLeaveTheOutputUntouched)
{
    const std::string valid = Encrypt("secret");
    std::string lower = valid;
    for (char &ch : lower)
        ch = static_cast<char>(tolower(ch));
    const std::string tooLong = Encrypt(std::string(kCodecMaxPlainBytes + 1, 'x'));
    const std::string cases[] = {
        lower,                                   // lower-case digits
        valid.substr(0, valid.size() - 1),       // odd length
        valid.substr(0, 8),                      // not a whole block
        "G" + valid.substr(1),                   // not a hex digit
        " " + valid.substr(1),
        tooLong,                                 // longer than the decoder takes
    };
    for (const std::string &text : cases) {
        char out[256];
        memset(out, '#', sizeof out);
        EXPECT_EQ(DecryptStringEX(text.c_str(), out), 0) << text;
        EXPECT_EQ(out[0], '#') << text;
    }
    EXPECT_EQ(tooLong.size(), kCodecMaxHexChars + 16);
    EXPECT_EQ(DecryptStringEX(nullptr, nullptr), 0);

    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(DecryptStringEX("", out), 1);
    EXPECT_EQ(out[0], '\0');
}

TEST_F(PasswordCodec, BoundedFormsNeverOverflow)
{
    char out[33];
    memset(out, '#', sizeof out);
    EXPECT_EQ(EncryptStringEX("12345678", out, 32), 0) << "32 digits and a zero need 33 bytes";
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(EncryptStringEX("12345678", out, 33), 1);
    EXPECT_EQ(out[32], '\0');

    const std::string hex = Encrypt("abcdefg");
    char plain[8];
    memset(plain, '#', sizeof plain);
    EXPECT_EQ(DecryptStringEX(hex.c_str(), plain, 7), 0);
    EXPECT_EQ(plain[0], '#');
    EXPECT_EQ(DecryptStringEX(hex.c_str(), plain, 8), 1);
    EXPECT_STREQ(plain, "abcdefg");
}

// The installation's key file, made at first use, unless the global settings
// name a key; a malformed setting is passed over.
TEST_F(PasswordCodec, KeyComesFromTheGlobalConfigOrTheKeyFile)
{
    const QByteArray made = PasswordCodecKey();
    EXPECT_NE(made, BuiltInCodecKey());
    EXPECT_EQ(QByteArray::fromHex(ReadKeyFileText()), made);
    const std::string own = Encrypt("admin");

    SetKeySetting("0123456789ABCDEF");
    EXPECT_EQ(PasswordCodecKey().toHex(), "0123456789abcdef");
    const std::string other = Encrypt("admin");
    EXPECT_NE(other, own);
    char back[16] = {};
    EXPECT_EQ(DecryptStringEX(other.c_str(), back), 1);
    EXPECT_STREQ(back, "admin");

    for (const char *bad : {"0123", "0123456789ABCDEG", "0123456789ABCDEF00", ""}) {
        SetKeySetting(bad);
        EXPECT_EQ(Encrypt("admin"), own) << bad;
    }

    // The keyed forms take the key given, and nothing but an 8-byte one.
    char out[64] = {};
    EXPECT_EQ(EncryptStringWithKey(BuiltInCodecKey(), "admin", out, sizeof out), 1);
    EXPECT_STREQ(out, "68516AF45D160A75");
    EXPECT_EQ(DecryptStringWithKey(BuiltInCodecKey(), out, back, sizeof back), 1);
    EXPECT_STREQ(back, "admin");
    EXPECT_EQ(EncryptStringWithKey(QByteArray("short"), "admin", out, sizeof out), 0);
    EXPECT_EQ(DecryptStringWithKey(QByteArray("short"), "68516AF45D160A75", back, sizeof back), 0);
}

namespace {

// What stands at a path: its kind and mode, and a file's bytes or a link's
// target.
std::string PlaceOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget().toStdString();
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "nothing";
    const std::string mode = " mode " + QString::number(st.st_mode & 0777, 8).toStdString();
    if (S_ISDIR(st.st_mode))
        return "folder" + mode;
    if (!S_ISREG(st.st_mode))
        return "other" + mode;
    QFile file(path);
    return "file" + mode + " " +
        (file.open(QIODevice::ReadOnly) ? file.readAll().toHex().toStdString() : "?");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList SetAsideKeys()
{
    return QDir(CAppPaths::UserDir())
        .entryList({QStringLiteral("PasswordKey.broken-*")}, QDir::AllEntries | QDir::System);
}

} // namespace

// The key file as it may be found. A key, with blank space or line ends
// around it (a byte-order mark at its start is blank space), is used; a missing one is made; a file read whole that holds no
// key is set aside and replaced. One that cannot be opened (no permission, a
// folder, a pipe or a link to nothing in its place), or whose key is followed
// by anything else, may hold the right key: it is told and left in place, no
// key is made, and what is stored meanwhile reads with any key. A tool keeping
// the key file as found changes nothing and tells every bad state, saying
// what was found.
TEST(PasswordKeyFile, EachStateAsFound)
{
    enum Outcome { Used, Made, SetAside, LeftInPlace };
    const QByteArray right = "0011223344556677\n";
    const auto holding = [](const QByteArray &bytes) {
        return [bytes](const QString &p) { return WriteFile(p, bytes); };
    };
    const struct {
        const char *what;
        std::function<bool(const QString &)> make;
        Outcome outcome;
        const char *why; // how the report's reason begins, for a bad state
    } cases[] = {
        {"a key", holding(right), Used, nullptr},
        {"a key and a line end of another system", holding("0011223344556677\r\n"), Used, nullptr},
        {"a key among blank lines and spaces", holding("\n  0011223344556677 \t\n\n"), Used, nullptr},
        // Some editors begin what they save with a UTF-8 byte-order mark.
        {"a key after a byte-order mark", holding("\xEF\xBB\xBF" + right), Used, nullptr},
        {"a key after a byte-order mark and a blank line", holding("\xEF\xBB\xBF\r\n0011223344556677\r\n"),
         Used, nullptr},
        {"missing", [](const QString &) { return true; }, Made, nullptr},
        {"empty", holding(QByteArray()), SetAside, "empty;"},
        {"blank", holding(" \n\n"), SetAside, "blank;"},
        {"a byte-order mark alone", holding("\xEF\xBB\xBF\n"), SetAside, "blank;"},
        {"15 digits after a byte-order mark", holding("\xEF\xBB\xBF" "001122334455667\n"), SetAside,
         "it begins with 15 hexadecimal digits, not the 16 of a password key;"},
        {"15 digits", holding("001122334455667\n"), SetAside,
         "it begins with 15 hexadecimal digits, not the 16 of a password key;"},
        {"garbage", holding("\x01\xfe not a key"), SetAside,
         "it holds no password key of 16 hexadecimal digits;"},
        {"a key followed by another line", holding(right + "second line\n"), LeftInPlace,
         "its password key of 16 hexadecimal digits is followed by other text;"},
        {"a key followed by a byte-order mark", holding("0011223344556677\xEF\xBB\xBF\n"), LeftInPlace,
         "its password key of 16 hexadecimal digits is followed by other text;"},
        {"a key, blank space and text past its first 32 bytes",
         holding("0011223344556677" + QByteArray(20, ' ') + "junk\n"), LeftInPlace,
         "its password key of 16 hexadecimal digits is followed by other text;"},
        {"17 digits", holding("00112233445566778\n"), LeftInPlace,
         "it begins with 17 hexadecimal digits, not the 16 of a password key;"},
        {"a key followed by more blank space than a key file holds",
         holding("0011223344556677" + QByteArray(5000, '\n')), LeftInPlace,
         "its password key is followed by more than a key file holds (4096 bytes);"},
        {"a key of mode 000",
         [&](const QString &p) { return WriteFile(p, right) && ::chmod(QFile::encodeName(p), 0) == 0; },
         LeftInPlace, "it cannot be opened: "},
        {"a folder in its place",
         [](const QString &p) { return QDir().mkpath(p + QStringLiteral("/inside")); }, LeftInPlace,
         "a folder stands in its place;"},
        {"a link to nothing", [](const QString &p) { return QFile::link(p + QStringLiteral(".gone"), p); },
         LeftInPlace, "a link to nothing;"},
        {"a link to itself",
         [](const QString &p) { return ::symlink("PasswordKey", QFile::encodeName(p)) == 0; }, LeftInPlace,
         "it cannot be opened: "},
        {"a pipe in its place", [](const QString &p) { return ::mkfifo(QFile::encodeName(p), 0600) == 0; },
         LeftInPlace, "not a regular file;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempAppTree tree;
        ASSERT_TRUE(tree.isValid());
        const QString keyPath = PasswordKeyFile();
        ASSERT_TRUE(c.make(keyPath));
        const std::string found = PlaceOf(keyPath);
        const bool bad = c.outcome == SetAside || c.outcome == LeftInPlace;
        // Each look at the key as an operator would: a file of mode 000 cannot be opened.
        const auto asOperator = [](const std::function<void()> &look) {
            wdtest::ThreadReadsByMode byMode;
            ASSERT_TRUE(byMode.ok()) << "root kept its power to read any file";
            look();
        };

        // A tool keeping the file as found: nothing changes, every bad state is told.
        std::uint64_t before = AtomicFile::LastDamageReport();
        asOperator([] {
            AtomicFile::FilesKeptAsFound keep;
            LookAtPasswordKey();
            EXPECT_EQ(DecodeStoredSecret(EncodeStoredSecret(QStringLiteral("907518"))),
                      QStringLiteral("907518"));
        });
        // The one report of the key, if any.
        const auto toldOfKey = [&] {
            const std::vector<AtomicFile::DamagedFile> told = AtomicFile::DamageReportsSince(before);
            EXPECT_EQ(told.size(), bad ? 1u : 0u);
            return told.empty() ? AtomicFile::DamagedFile() : told.back();
        };
        AtomicFile::DamagedFile told = toldOfKey();
        EXPECT_EQ(PlaceOf(keyPath), found);
        EXPECT_TRUE(SetAsideKeys().isEmpty());
        if (bad) {
            EXPECT_EQ(told.path.toStdString(), keyPath.toStdString());
            EXPECT_TRUE(told.keptAs.isEmpty());
            EXPECT_TRUE(told.reason.English().startsWith(QLatin1String(c.why)))
                << told.reason.English().toStdString();
        }

        // The program: looks at the key at the login, then stores a password.
        before = AtomicFile::LastDamageReport();
        QString stored;
        QByteArray key;
        asOperator([&] {
            LookAtPasswordKey();
            stored = EncodeStoredSecret(QStringLiteral("907518"));
            EXPECT_EQ(DecodeStoredSecret(stored), QStringLiteral("907518"));
            key = PasswordCodecKey();
        });
        told = toldOfKey();
        const QStringList aside = SetAsideKeys();
        switch (c.outcome) {
        case Used:
            EXPECT_EQ(PlaceOf(keyPath), found);
            EXPECT_EQ(key, QByteArray::fromHex("0011223344556677"));
            break;
        case Made:
        case SetAside:
            EXPECT_EQ(PlaceOf(keyPath), "file mode 600 " + (key.toHex() + "\n").toHex().toStdString())
                << "a new key";
            EXPECT_NE(key, BuiltInCodecKey());
            EXPECT_EQ(aside.size(), c.outcome == SetAside ? 1 : 0);
            if (c.outcome == SetAside && aside.size() == 1) {
                EXPECT_EQ(PlaceOf(CAppPaths::UserDir() + QLatin1Char('/') + aside[0]), found) << "kept whole";
                EXPECT_EQ(told.keptAs.toStdString(),
                          (CAppPaths::UserDir() + QLatin1Char('/') + aside[0]).toStdString());
            }
            break;
        case LeftInPlace:
            EXPECT_EQ(PlaceOf(keyPath), found);
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(told.keptAs.isEmpty());
            EXPECT_EQ(key, BuiltInCodecKey()) << "no key made in its place";
            EXPECT_TRUE(stored.startsWith(QStringLiteral("enc:"))) << "readable under any key";
            break;
        }
        if (bad) {
            EXPECT_EQ(told.path.toStdString(), keyPath.toStdString());
            EXPECT_TRUE(told.reason.English().startsWith(QLatin1String(c.why)))
                << told.reason.English().toStdString();
        }
        if (c.outcome != LeftInPlace) {
            EXPECT_TRUE(stored.startsWith(QStringLiteral("enc3:") + PasswordKeyCheck(key)))
                << stored.toStdString();
        }
    }
}
