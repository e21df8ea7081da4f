#include "PasswordHash.h"

#include <gtest/gtest.h>

// Each derivation at full strength takes a noticeable time: four in all.
TEST(PasswordHash, HashesCheckAndAreSalted)
{
    const QString plain = QString::fromUtf8("pa$$wörd");
    const QString first = HashPassword(plain);
    EXPECT_TRUE(first.startsWith("$pbkdf2-sha256$310000$"));
    EXPECT_LT(first.size(), 256) << "fits the user record's password field";
    EXPECT_TRUE(IsPasswordHash(first));
    EXPECT_TRUE(CheckPasswordHash(plain, first));
    EXPECT_FALSE(CheckPasswordHash(QString::fromUtf8("pa$$word"), first));
    EXPECT_NE(HashPassword(plain), first) << "a fresh salt every time";
}

// Tests store hashes of few rounds: the count is recorded in the hash, and
// checked at what it records.
TEST(PasswordHash, FewRoundsAreRecordedInTheHash)
{
    const QString few = HashPassword("passwd", 1000);
    EXPECT_TRUE(few.startsWith("$pbkdf2-sha256$1000$")) << few.toStdString();
    EXPECT_TRUE(CheckPasswordHash("passwd", few));
    EXPECT_FALSE(CheckPasswordHash("passwd2", few));
    const QString none = HashPassword("passwd", 0);
    EXPECT_TRUE(none.startsWith("$pbkdf2-sha256$1$")) << "at least one round: " << none.toStdString();
    EXPECT_TRUE(CheckPasswordHash("passwd", none));
}

// A known derivation (RFC 7914's PBKDF2-HMAC-SHA256 vector: "passwd", salt
// "salt", 1 iteration) in the stored form, and stored texts that are not hashes.
TEST(PasswordHash, StoredForms)
{
    const QString known = "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw";
    EXPECT_TRUE(IsPasswordHash(known));
    EXPECT_TRUE(CheckPasswordHash("passwd", known));
    EXPECT_FALSE(CheckPasswordHash("passwd2", known));
    const QString emptyPassword = "$pbkdf2-sha256$1$c2FsdA$8TXCeZO6+Ydzxc20ClcGzmo0XN5hsACmeFhlDNajJNc";
    EXPECT_TRUE(CheckPasswordHash(QString(), emptyPassword));
    EXPECT_FALSE(CheckPasswordHash(" ", emptyPassword));

    const char *notHashes[] = {
        "68516AF45D160A75",                                                        // codec text
        "",
        "$pbkdf2-sha256$",
        "$pbkdf2-sha256$1$c2FsdA",                                                 // no key
        "$pbkdf2-sha256$0$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw",     // no rounds
        "$pbkdf2-sha256$-1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw",
        "$pbkdf2-sha256$99999999$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw", // too many
        "$pbkdf2-sha256$1$c2F*dA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw",     // bad salt
        "$pbkdf2-sha256$1$$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw",           // empty salt
        "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSF",                    // short key
        "$pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw$x",
        "$pbkdf2-sha1$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw",
    };
    for (const char *text : notHashes) {
        EXPECT_FALSE(IsPasswordHash(text)) << text;
        EXPECT_FALSE(CheckPasswordHash("passwd", text)) << text;
    }
}
