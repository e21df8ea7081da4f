// configshot OUTDIR: the configuration window for a device offering every
// ability, its system configuration group open and the first button's
// checked face, written to OUTDIR/window.png; and the weekly schedule dialog
// with sections on every day, written to OUTDIR/schedule.png. Fails when a
// picture is missing, too small or of one colour.
#include "ConfShot.h"
#include "ConfShotWindow.h"
#include "ConfTestHost.h"

#include "RecordTimeSet.h"

#include <QTest>

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "configshot");
    if (!shot.Started())
        return 2;

    // A scripted device, no simulator: its summary and abilities; every
    // other read succeeds with nothing.
    ConfTestHost device;
    device.SetSummary({{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::AlarmOutputs, 2}});
    device.SetAbility({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CConfShotWindow configure(QSize(760, 520));
    if (!shot.Show(configure.Host(), QStringLiteral("the configuration window")))
        return 1;

    QTest::mousePress(configure.Window().Group(wdconf::CConfElasticWnd::ElasticSystemCfg)->titleWidget(),
                      Qt::LeftButton);
    if (QWidget *button = wdconf::CLeftCenterBase::RegisteredButton(41))
        static_cast<wdconf::CQonToolButton *>(button)->setChecked(true);
    QApplication::processEvents();
    shot.Save(configure.Host(), QStringLiteral("window"), {700, 480}, QStringLiteral("configuration window"));

    // A working week with a lunch break, a short Saturday, a free Sunday.
    RQ_TSECT week[wdconf::kWeekDays][wdconf::kSectionsPerDay] = {};
    for (int day = 1; day <= 5; ++day) {
        week[day][0] = RQ_TSECT{1, {}, 8, 0, 0, 12, 0, 0};
        week[day][1] = RQ_TSECT{1, {}, 13, 30, 0, 18, 0, 0};
    }
    week[6][0] = RQ_TSECT{1, {}, 9, 0, 0, 14, 30, 0};
    wdconf::CRecordTimeSet weekly;
    weekly.SetTimeSect(week);
    shot.Save(weekly, QStringLiteral("schedule"), {400, 250}, QStringLiteral("weekly schedule"));
    weekly.hide();
    return shot.Result();
}
