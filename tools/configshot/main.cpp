// configshot OUTDIR: the configuration window for a device offering every
// ability, its system configuration group open and the first button's
// checked face, written to OUTDIR/window.png; and the weekly schedule dialog
// with sections on every day, written to OUTDIR/schedule.png. Fails when a
// picture is missing, too small or of one colour.
#include "Configure.h"

#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "LeftCenterBase.h"
#include "PageAudit.h"
#include "RecordTimeSet.h"

#include "AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

int ShotGet(long code, int channel, void *, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int summary[9] = {8, 4, 2, 0, 0, 0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
    } else if (code == 110 && channel == 0) {
        std::memset(output, 1, 10);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's own look, as the window has it when the program hosts it.
    AppStyle::Apply(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: configshot OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    QWidget host;
    host.resize(760, 520);
    Configure_Init(&host);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&ShotGet), nullptr, 1);
    Configure_Refresh();
    QRect where(0, 0, 760, 520);
    Configure_MoveWindow(&where, true);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    QTest::mousePress(window->Group(wdconf::CConfElasticWnd::ElasticSystemCfg)->titleWidget(), Qt::LeftButton);
    if (QWidget *button = wdconf::CLeftCenterBase::RegisteredButton(41))
        static_cast<wdconf::CQonToolButton *>(button)->setChecked(true);
    QApplication::processEvents();

    bool readable = pageaudit::SaveChecked(host, outDir + QStringLiteral("/window.png"), {700, 480}, "configshot",
                                           QStringLiteral("configuration window"));

    // A working week with a lunch break, a short Saturday, a free Sunday.
    RQ_TSECT week[wdconf::kWeekDays][wdconf::kSectionsPerDay] = {};
    for (int day = 1; day <= 5; ++day) {
        week[day][0] = RQ_TSECT{1, {}, 8, 0, 0, 12, 0, 0};
        week[day][1] = RQ_TSECT{1, {}, 13, 30, 0, 18, 0, 0};
    }
    week[6][0] = RQ_TSECT{1, {}, 9, 0, 0, 14, 30, 0};
    wdconf::CRecordTimeSet weekly;
    weekly.SetTimeSect(week);
    weekly.show();
    if (!QTest::qWaitForWindowExposed(&weekly))
        return 1;
    readable = pageaudit::SaveChecked(weekly, outDir + QStringLiteral("/schedule.png"), {400, 250}, "configshot",
                                      QStringLiteral("weekly schedule")) &&
        readable;
    weekly.hide();
    Configure_UnInit();
    return readable ? 0 : 1;
}
