// systemshot OUTDIR: the alarm input, motion, network, version, log, record
// schedule, hard-disk and storage manager pages and the division dialog with
// the values of a simulated device of 8 channels, 4 alarm inputs, 2 outputs
// and 2 disks, read through the device plug-in; written to OUTDIR as PNG
// files. Fails when a picture is missing, too small or of one colour.
#include "ConfShot.h"
#include "ConfShotDevice.h"
#include "ConfShotWindow.h"

#include "HDDManager.h"

#include <QDateEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <vector>

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "systemshot");
    if (!shot.Started())
        return 2;

    // Nothing this tool shows is saved; a click that would write is refused.
    CConfShotDevice device(shot, CConfShotDevice::Summary::FromLogin, CConfShotDevice::Saves::Refused);
    const std::string log = device.File(
        QStringLiteral("device.log"),
        QByteArrayLiteral("LogIn\tadmin,GUI\nSaveConfig\tNetWork\nEventStart\tMotionDetect2\nEventStop\tMotionDetect2\n"
                          "FileSearch\t2024-3-9 8:05:07, 1, A\nReboot\tby user\nEventStart\tLossDetect3\n"));
    if (log.empty() ||
        !device.Start({"--device", "dvr1", "--channels", "8", "--alarm-in", "4", "--alarm-out", "2", "--serial",
                       "SN-SIM-0042", "--log-file", log, "--hdd",
                       "0+0:1000000:412345:0:2024-03-01.08.00.00~2024-03-05.23.59.59+4:500000:99000:0", "--hdd",
                       "1+3:2000000:1500000:1"}))
        return 1;

    CConfShotWindow configure(QSize(760, 520));
    if (!shot.Show(configure.Host(), QStringLiteral("the configuration window")))
        return 1;

    wdconf::ConfigureWidget *window = &configure.Window();
    using Elastic = wdconf::CConfElasticWnd;
    const struct {
        int group;
        int code;
        const char *name;
    } pages[] = {{Elastic::ElasticAlarm, 61, "alarmin"},     {Elastic::ElasticAlarm, 62, "motion"},
                 {Elastic::ElasticSystemCfg, 41, "network"}, {Elastic::ElasticSystemInfo, 31, "version"},
                 {Elastic::ElasticSystemInfo, 32, "log"},    {Elastic::ElasticRecord, 101, "record"},
                 {Elastic::ElasticSystemInfo, 138, "harddisk"}, {Elastic::ElasticTools, 139, "storage"}};
    for (const auto &page : pages) {
        wdconf::CConfElasticWnd *group = window->Group(page.group);
        if (group && window->ExpandedGroup() != group)
            QTest::mousePress(group->titleWidget(), Qt::LeftButton);
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(page.code);
        if (!button)
            return shot.Fail(QStringLiteral("no navigation button for %1").arg(page.code));
        button->click();
        QWidget *shown = window->ShownPage();
        if (page.code == 32 && shown) {
            // The log after a search over the simulator's entries.
            if (auto *begin = shown->findChild<QDateEdit *>(QStringLiteral("m_dtBegin")))
                begin->setDate(QDate(2024, 1, 1));
            if (auto *end = shown->findChild<QDateEdit *>(QStringLiteral("m_dtEnd")))
                end->setDate(QDate(2024, 12, 31));
            if (auto *search = shown->findChild<QToolButton *>(QStringLiteral("m_btnSearch")))
                search->click();
        }
        if (page.code == 138 && shown) {
            // A partition of the first disk chosen: its disk's indicator is on.
            if (auto *disks = shown->findChild<QTableWidget *>(QStringLiteral("m_listDisk")))
                emit disks->cellClicked(1, 0);
        }
        if (page.code == 139 && shown) {
            if (auto *table = shown->findChild<QTableWidget *>(QStringLiteral("m_HDinfo_list")))
                table->selectRow(0);
        }
        shot.Save(configure.Host(), QLatin1String(page.name), {200, 100});
    }

    {
        // The division dialog with the first disk's two partitions as the
        // simulator reports them.
        std::vector<unsigned char> disks(wdconf::kDiskRecordBytes, 0);
        if (!KQRv_GetDevConfig(device.Login(), 138, -1, nullptr, disks.data(), 0, 0, false))
            return shot.Fail(QStringLiteral("the disks were not read"));
        const unsigned char *disk = wdconf::DiskEntry(disks.data(), 0);
        wdconf::PartitionDlg dialog;
        dialog.SetParam(
            wdconf::ConfLoad<std::int32_t>(wdconf::DiskPartition(disk, 0) + wdconf::kPartTotalMb),
            wdconf::ConfLoad<std::int32_t>(wdconf::DiskPartition(disk, 1) + wdconf::kPartTotalMb));
        shot.Save(dialog, QStringLiteral("division"), {200, 100});
    }
    return shot.Result();
}
