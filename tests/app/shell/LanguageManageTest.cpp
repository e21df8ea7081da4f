/*
 * Checks that each translationUI call replaces the application's style sheet with the one for that
 * language and passes the language, in call order, to a window built on the manager, while a
 * window built without a manager receives nothing.
 */
#include "LanguageManage.h"
#include "TranslationBase.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class CTranslatedWindow : public CTranslationBase
{
public:
    using CTranslationBase::CTranslationBase;
    void translation(LanguageType type) override { received.push_back(type); }
    std::vector<LanguageType> received;
};

} // namespace

TEST(LanguageManage, SetsTheFontAndTellsTheWindows)
{
    CLanguageManage manager;
    CTranslatedWindow window(&manager);
    CTranslatedWindow unconnected(nullptr);

    manager.translationUI(LANGUAGE_OTHER);
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget{font-family:arial;font-size:12;}"));
    manager.translationUI(LANGUAGE_CHINESE);
    EXPECT_TRUE(qApp->styleSheet().startsWith(QLatin1String("QWidget{font-family:Microsoft YaHei;")));
    EXPECT_TRUE(qApp->styleSheet().endsWith(QLatin1String("QWidget#checked{font:bold }")));

    EXPECT_EQ(window.received, (std::vector<LanguageType>{LANGUAGE_OTHER, LANGUAGE_CHINESE}));
    EXPECT_TRUE(unconnected.received.empty());
    // The style sheet belongs to the whole application, so it is cleared for the tests that run
    // afterwards.
    qApp->setStyleSheet(QString());
}
