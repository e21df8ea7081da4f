#include "AppPaths.h"
#include "PasswordCodec.h"
#include "TempAppTree.h"
#include "StoredSecret.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// An empty tree, so that the codec uses its built-in key unless a test sets one.
class StoredSecret : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }

    TempAppTree m_tmp;
};

QString CodecText(const QByteArray &plain)
{
    char out[256] = {};
    EXPECT_EQ(EncryptStringEX(plain.constData(), out, sizeof out), 1);
    return QString::fromLatin1(out);
}

} // namespace

TEST_F(StoredSecret, EncodedPasswordsComeBackAndAreNotStoredPlain)
{
    const QString cases[] = {
        QStringLiteral("907518"), QStringLiteral("pässwörd ✓"), QStringLiteral("enc:"),
        QStringLiteral("a b:c=d;e"), QString(QChar(0x1F600)), QString(63, QLatin1Char('p')),
        QString(96, QLatin1Char('l')),     // longer than the codec carries
        QStringLiteral("nul\0inside"),     // the codec stops at a zero byte
    };
    for (const QString &plain : cases) {
        const QString stored = EncodeStoredSecret(plain);
        EXPECT_NE(stored, plain) << plain.toStdString();
        EXPECT_TRUE(stored.startsWith("enc:")) << plain.toStdString();
        EXPECT_EQ(DecodeStoredSecret(stored), plain) << plain.toStdString();
    }
    EXPECT_FALSE(EncodeStoredSecret(QStringLiteral("907518")).contains(QStringLiteral("907518")));
    EXPECT_TRUE(EncodeStoredSecret(QString()).isEmpty());
    EXPECT_TRUE(DecodeStoredSecret(QString()).isEmpty());
}

// Passwords the codec carries are stored as its hex text after the prefix,
// the same text every time.
TEST_F(StoredSecret, StoredFormIsTheCodecText)
{
    EXPECT_EQ(EncodeStoredSecret("admin"), "enc:68516AF45D160A75");
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), "enc:" + CodecText("pässwörd"));
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), EncodeStoredSecret("pässwörd"));
}

TEST_F(StoredSecret, ValuesOfOlderFilesStillRead)
{
    const struct { const char *stored, *plain; } cases[] = {
        {"123456", "123456"},                          // plain text of an old file
        {"enc:OTA3NTE4", "907518"},                    // the earlier base64 form
        {"enc:cMOkc3N3w7ZyZA==", "pässwörd"},
        {"enc:not base64!", "enc:not base64!"},        // neither form: as it stands
        {"ENC:abc", "ENC:abc"},
        {"enc:é", "enc:é"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeStoredSecret(QString::fromUtf8(c.stored)), QString::fromUtf8(c.plain)) << c.stored;

    // A codec text made under another key does not decrypt here: it is kept
    // as it stands, not read as base64.
    const QString underBuiltInKey = EncodeStoredSecret("907518");
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "0011223344556677");
    EXPECT_EQ(DecodeStoredSecret(underBuiltInKey), underBuiltInKey);
    EXPECT_EQ(DecodeStoredSecret(EncodeStoredSecret("907518")), "907518");
}
