// The shared library's front door: its exported names and the functions'
// handling of the window and the callbacks.
#include "Configure.h"

#include "ConfTestHost.h"
#include "ConfigureWidget.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>

TEST(ConfigureLibrary, ExportsOnlyTheApi)
{
    // The program has classes of the same names as the library's copies:
    // nothing but the functions and the day dialog may leave the library.
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(WD_CONFIGURE_LIB)});
    ASSERT_TRUE(nm.waitForFinished(-1));
    ASSERT_EQ(nm.exitCode(), 0);
    std::set<QString> functions;
    std::set<QString> dayDialog;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
        const QString name = QString::fromLatin1(fields.at(2));
        // Members, vtable, typeinfo and its name of CTimeSect, nothing else.
        static const QRegularExpression timeSect(QStringLiteral("^_Z(NK?9CTimeSect|T[VIS]9CTimeSect$)"));
        (timeSect.match(name).hasMatch() ? dayDialog : functions).insert(name);
    }
    const std::set<QString> api = {QStringLiteral("Configure_Init"),         QStringLiteral("Configure_SetCallbackFunc"),
                                   QStringLiteral("Configure_SetCancelFunc"),
                                   QStringLiteral("Configure_Language"),     QStringLiteral("Configure_Refresh"),
                                   QStringLiteral("Configure_MoveWindow"),   QStringLiteral("Configure_UnInit"),
                                   QStringLiteral("_Z8Capa2StrPcxi")};
    EXPECT_EQ(functions, api);
    // What the host calls: constructor, destructor, the two setters, exec()
    // through the vtable, and the type for qobject_cast.
    for (const char *needed : {"_ZN9CTimeSectC1EP7QWidget", "_ZN9CTimeSectD1Ev", "_ZN9CTimeSect11SetTimeSectEP8RQ_TSECT",
                               "_ZN9CTimeSect10SetWeekDayEP8RQ_TSECTi", "_ZTV9CTimeSect", "_ZN9CTimeSect16staticMetaObjectE"})
        EXPECT_EQ(dayDialog.count(QString::fromLatin1(needed)), 1u) << needed;
}

TEST(ConfigureLibrary, RefreshReadsTheFourRecordsAndShowsOnlyAfterTheGeneralRecord)
{
    QWidget parent;
    ConfTestHost host;
    host.SetSummary({{ConfFact::Channels, 8}});
    host.SetAbility({0});
    Configure_Init(&parent);
    ASSERT_NE(wdconf::g_configWidget, nullptr);
    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    QWidget otherParent;
    Configure_Init(&otherParent);
    EXPECT_EQ(wdconf::g_configWidget, window);
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_FALSE(window->isVisibleTo(&parent));

    host.getResults[47] = 5;
    Configure_Refresh();
    EXPECT_EQ(host.calls, (std::vector<ConfCall>{{'g', 0, -1}, {'g', 110, 0}, {'g', 110, 2}, {'g', 47, -1}}));
    EXPECT_FALSE(window->isVisibleTo(&parent));
    EXPECT_EQ(window->SummaryValue(0), 8);
    EXPECT_EQ(window->DevAbility()[0], 1);

    host.getResults[47] = 0;
    Configure_Refresh();
    EXPECT_TRUE(window->isVisibleTo(&parent));

    QRect where(10, 20, 700, 500);
    Configure_MoveWindow(&where, false);
    EXPECT_FALSE(window->isVisibleTo(&parent));
    Configure_MoveWindow(&where, true);
    EXPECT_TRUE(window->isVisibleTo(&parent));
    EXPECT_EQ(window->geometry(), where);

    Configure_UnInit();
    EXPECT_EQ(wdconf::g_configWidget, nullptr);
    Configure_Refresh(); // no window: nothing
    for (const ConfCall &call : host.calls)
        EXPECT_EQ(call.length, 0u) << call.code;
}

TEST(ConfigureLibrary, RefreshWithoutCallbackReadsNothing)
{
    Configure_SetCallbackFunc(nullptr, nullptr, 0);
    QWidget parent;
    Configure_Init(&parent);
    Configure_Refresh();
    EXPECT_FALSE(wdconf::g_configWidget->isVisibleTo(&parent));
    Configure_UnInit();
}
