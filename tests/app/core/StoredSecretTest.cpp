#include "StoredSecret.h"

#include <gtest/gtest.h>

TEST(StoredSecret, EncodedPasswordsComeBackAndAreNotStoredPlain)
{
    const QString cases[] = {
        QStringLiteral("907518"), QStringLiteral("pässwörd ✓"), QStringLiteral("enc:"),
        QStringLiteral("a b:c=d;e"), QString(QChar(0x1F600)),
    };
    for (const QString &plain : cases) {
        const QString stored = EncodeStoredSecret(plain);
        EXPECT_NE(stored, plain) << plain.toStdString();
        EXPECT_EQ(DecodeStoredSecret(stored), plain) << plain.toStdString();
    }
    EXPECT_FALSE(EncodeStoredSecret(QStringLiteral("907518")).contains(QStringLiteral("907518")));
    EXPECT_TRUE(EncodeStoredSecret(QString()).isEmpty());
    EXPECT_TRUE(DecodeStoredSecret(QString()).isEmpty());
}

TEST(StoredSecret, PlainValuesOfOlderFilesAreReadAsTheyStand)
{
    const QString cases[] = {
        QStringLiteral("123456"), QStringLiteral("enc:not base64!"), QStringLiteral("ENC:abc"),
        QStringLiteral("enc:é"),
    };
    for (const QString &plain : cases)
        EXPECT_EQ(DecodeStoredSecret(plain), plain) << plain.toStdString();
}
