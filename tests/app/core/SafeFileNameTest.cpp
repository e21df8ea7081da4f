// File names from outside names: one safe component each, inside the folder.
#include "SafeFileName.h"

#include <gtest/gtest.h>

// Separators and control characters each become one underscore. A single dot between other
// characters stays, but a run of dots, or a name that is only a dot, is replaced dot by dot:
// "../../etc" has four dots and two slashes before "etc", hence six underscores.
TEST(SafeFileName, OutsideNamesBecomeOneHarmlessComponent)
{
    const struct
    {
        QString in;
        int maxBytes;
        QString out;
    } cases[] = {
        {QStringLiteral("Gate"), 64, QStringLiteral("Gate")},
        {QString(), 64, QString()},
        {QStringLiteral("a/b\\c"), 64, QStringLiteral("a_b_c")},
        {QStringLiteral(".."), 64, QStringLiteral("__")},
        {QStringLiteral("."), 64, QStringLiteral("_")},
        {QStringLiteral("../../etc"), 64, QStringLiteral("______etc")},
        {QStringLiteral("cam.1...x"), 64, QStringLiteral("cam.1___x")},
        {QStringLiteral("a\tb\nc") + QChar(0x7f) + QChar(0x85), 64, QStringLiteral("a_b_c__")},
        {QString(70, QLatin1Char('x')), 64, QString(64, QLatin1Char('x'))},
        // Cut at a character boundary: each of these is 3 UTF-8 bytes.
        {QString(30, QChar(0x6771)), 64, QString(21, QChar(0x6771))},
        // A character outside the basic plane is kept or cut whole.
        {QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"), 5, QStringLiteral("ab")},
        {QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600"), 6, QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600")},
    };
    for (const auto &c : cases) {
        const QString safe = SafeFileComponent(c.in, c.maxBytes);
        EXPECT_EQ(safe, c.out) << c.in.toStdString();
        // The limit counts UTF-8 bytes, not characters: 21 characters of 3 bytes make 63, and a
        // 22nd would make 66, over 64. The 4-byte character after "ab" needs 6 bytes, so a limit
        // of 5 drops it whole.
        EXPECT_LE(safe.toUtf8().size(), c.maxBytes);
    }
}

// A name that won't do is refused with an empty path here, not rewritten. Two dots matter only as
// the whole name, so "[x]..jpg" passes. The folder is joined as given, which leaves the double
// slash after "/rec/".
TEST(SafeFileName, PathsStayInsideTheirFolder)
{
    const struct
    {
        QString folder, name, path;
    } cases[] = {
        {QStringLiteral("/rec"), QStringLiteral("00_Gate_1.h264"), QStringLiteral("/rec/00_Gate_1.h264")},
        {QStringLiteral("/rec/"), QStringLiteral("a"), QStringLiteral("/rec//a")},
        {QStringLiteral("rel"), QStringLiteral("a"), QStringLiteral("rel/a")},
        {QStringLiteral("/rec"), QStringLiteral(".."), QString()},
        {QStringLiteral("/rec"), QStringLiteral("."), QString()},
        {QStringLiteral("/rec"), QStringLiteral("a/../../b"), QString()},
        {QStringLiteral("/rec"), QString(), QString()},
        {QStringLiteral("/rec"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString()},
        {QStringLiteral("/rec"), QStringLiteral("[x]..jpg"), QStringLiteral("/rec/[x]..jpg")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilePathInside(c.folder, c.name), c.path) << c.name.toStdString();
}

TEST(SafeFileName, AFieldHoldsItsTextAndTheTerminatingZero)
{
    EXPECT_TRUE(FitsTextField(QString(255, QLatin1Char('a')), 256));
    EXPECT_FALSE(FitsTextField(QString(256, QLatin1Char('a')), 256));
    // Each of the 128 characters takes two bytes, which leaves no room for the zero.
    EXPECT_FALSE(FitsTextField(QString(128, QChar(0xe9)), 256)) << "256 bytes in UTF-8";
    EXPECT_TRUE(FitsTextField(QString(), 1));
}
