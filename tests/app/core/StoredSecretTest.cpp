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
        {QStringLiteral("907518"), "enc3:"}, {QStringLiteral("pässwörd ✓"), "enc3:"}, {QStringLiteral("enc:"), "enc3:"},
        {QStringLiteral("a b:c=d;e"), "enc3:"}, {QString(QChar(0x1F600)), "enc3:"},
        {QString(63, QLatin1Char('p')), "enc3:"},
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
// installation's key after the prefix and the key's check, the same text
// every time.
TEST_F(StoredSecret, StoredFormIsTheCodecText)
{
    const QString check = PasswordKeyCheck(PasswordCodecKey());
    ASSERT_EQ(check.size(), 2 * kKeyCheckBytes);
    EXPECT_EQ(EncodeStoredSecret("admin"), "enc3:" + check + CodecText("admin"));
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), "enc3:" + check + CodecText("pässwörd"));
    EXPECT_EQ(EncodeStoredSecret("pässwörd"), EncodeStoredSecret("pässwörd"));
    EXPECT_NE(PasswordKeyCheck(BuiltInCodecKey()), check);
    EXPECT_FALSE(EncodeStoredSecret("admin").contains("68516AF45D160A75")) << "not under the built-in key";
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

    // The unchecked form of the installation's key is read and rewritten
    // with the check.
    const QString unchecked = "enc2:" + CodecText("907518");
    EXPECT_EQ(DecodeStoredSecret(unchecked), "907518");
    EXPECT_FALSE(IsStoredSecretInCodecForm(unchecked));
    EXPECT_EQ(RewrittenStoredSecret(unchecked), EncodeStoredSecret("907518"));

    // Fixed keys: a text decrypts under a wrong key now and then. Made under
    // another key, every form is kept as it stands, never wrapped again.
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "8899AABBCCDDEEFF");
    const QString underOwnKey = EncodeStoredSecret("907518");
    const QString uncheckedUnderOwnKey = "enc2:" + CodecText("907518");
    QSettings(CAppPaths::GlobalConfigFile(), QSettings::IniFormat).setValue("Security/PasswordKey", "0011223344556677");
    for (const QString &unknown :
         {underOwnKey, uncheckedUnderOwnKey, QString("enc:" + uncheckedUnderOwnKey.mid(5))}) {
        EXPECT_EQ(DecodeStoredSecret(unknown), unknown);
        EXPECT_TRUE(IsUnreadableStoredSecret(unknown));
        EXPECT_EQ(RewrittenStoredSecret(unknown), unknown);
        EXPECT_EQ(EncodeStoredSecret(unknown), unknown);
    }
    EXPECT_EQ(DecodeStoredSecret(EncodeStoredSecret("907518")), "907518");
    EXPECT_EQ(DecodeStoredSecret(underBuiltInKey), "admin");
}
