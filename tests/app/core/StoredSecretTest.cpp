#include "AppPaths.h"
#include "PasswordCodec.h"
#include "TempAppTree.h"
#include "StoredSecret.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// An empty tree, so that the codec makes a key of the tree's own unless a
// test sets one.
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
    const struct { QString plain; const char *prefix; } cases[] = {
        {QStringLiteral("907518"), "enc2:"}, {QStringLiteral("pässwörd ✓"), "enc2:"}, {QStringLiteral("enc:"), "enc2:"},
        {QStringLiteral("a b:c=d;e"), "enc2:"}, {QString(QChar(0x1F600)), "enc2:"},
        {QString(63, QLatin1Char('p')), "enc2:"},
        {QString(96, QLatin1Char('l')), "enc:"},          // longer than the codec carries
        {QStringLiteral("nul\0inside"), "enc:"},           // the codec stops at a zero byte
    };
    for (const auto &c : cases) {
        const QString stored = EncodeStoredSecret(c.plain);
        EXPECT_NE(stored, c.plain) << c.plain.toStdString();
        EXPECT_TRUE(stored.startsWith(c.prefix)) << c.plain.toStdString() << " " << stored.toStdString();
        EXPECT_EQ(DecodeStoredSecret(stored), c.plain) << c.plain.toStdString();
        EXPECT_EQ(RewrittenStoredSecret(stored), stored) << c.plain.toStdString();
    }
    EXPECT_FALSE(EncodeStoredSecret(QStringLiteral("907518")).contains(QStringLiteral("907518")));
    EXPECT_TRUE(EncodeStoredSecret(QString()).isEmpty());
    EXPECT_TRUE(DecodeStoredSecret(QString()).isEmpty());
}

// Passwords the codec carries are stored as its hex text under the
// installation's key after the prefix, the same text every time.
TEST_F(StoredSecret, StoredFormIsTheCodecText)
{
    EXPECT_EQ(EncodeStoredSecret("admin"), "enc2:" + CodecText("admin"));
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), "enc2:" + CodecText("pässwörd"));
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), EncodeStoredSecret("pässwörd"));
    EXPECT_NE(EncodeStoredSecret("admin"), "enc2:68516AF45D160A75") << "not under the built-in key";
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

    // Codec texts of older versions, under the built-in key, read and are
    // rewritten under the installation's key; a codec text made under a key
    // this installation does not have is kept as it stands, not read as
    // base64 nor wrapped again.
    const QString underBuiltInKey = QStringLiteral("enc:68516AF45D160A75");
    EXPECT_EQ(DecodeStoredSecret(underBuiltInKey), "admin");
    EXPECT_FALSE(IsStoredSecretInCodecForm(underBuiltInKey));
    EXPECT_EQ(RewrittenStoredSecret(underBuiltInKey), EncodeStoredSecret("admin"));
    EXPECT_EQ(RewrittenStoredSecret("123456"), EncodeStoredSecret("123456"));

    // Fixed keys: a text decrypts under a wrong key now and then.
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "8899AABBCCDDEEFF");
    const QString underOwnKey = EncodeStoredSecret("907518");
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "0011223344556677");
    for (const QString &unknown : {underOwnKey, QString("enc:" + underOwnKey.mid(5))}) {
        EXPECT_EQ(DecodeStoredSecret(unknown), unknown);
        EXPECT_EQ(RewrittenStoredSecret(unknown), unknown);
    }
    EXPECT_EQ(DecodeStoredSecret(EncodeStoredSecret("907518")), "907518");
    EXPECT_EQ(DecodeStoredSecret(underBuiltInKey), "admin");
}
