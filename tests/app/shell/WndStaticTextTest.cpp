/*
 * Checks, over a language file written to a temporary tree, that a window title which is a key
 * there is replaced by its text.
 */
#include "InitLanguage.h"
#include "TempAppTree.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WndStaticText, TranslatesANonEmptyWindowTitle)
{
    TempAppTree tree{"Language", "User"};
    ASSERT_TRUE(tree.isValid());
    // The file closes as the lambda returns, so the content is flushed before Init runs.
    const auto write = [&](const QString &relative, const QByteArray &content) {
        QFile file(tree.path() + QLatin1Char('/') + relative);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    ASSERT_TRUE(write(QStringLiteral("Language/English.ini"),
                      "[Info]\nLanguage=English\n[String]\nTip.Login System=Login\n"));
    ASSERT_TRUE(write(QStringLiteral("User/Config.ini"), "[Basic]\nLanguage=English\n"));
    // The singleton outlives a single test, so one left by an earlier test must not be reused
    // here.
    CInitLanguage::UnInstace();
    CInitLanguage *language = CInitLanguage::Instance();
    language->Init(tree.path() + QStringLiteral("/bin"));
    ASSERT_TRUE(language->SetCurInterfaceSolution(QString()));

    // A title without an entry stays as it is, and an empty one stays empty.
    const struct {
        const char *title;
        const char *shown;
    } cases[] = {
        {"Tip.Login System", "Login"},
        {"Not.In The File", "Not.In The File"},
        {"", ""},
    };
    for (const auto &c : cases) {
        QWidget widget;
        widget.setWindowTitle(QString::fromUtf8(c.title));
        language->SetWndStaticText(&widget);
        EXPECT_EQ(widget.windowTitle(), QString::fromUtf8(c.shown)) << c.title;
    }
    // A null widget has to be accepted; returning without a crash is the whole check.
    language->SetWndStaticText(nullptr);
    CInitLanguage::UnInstace();
}
