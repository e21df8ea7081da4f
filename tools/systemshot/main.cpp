// systemshot OUTDIR: the alarm input, motion, network, version, log, record
// schedule, hard-disk and storage manager pages and the division dialog with
// the values of a simulated device of 8 channels, 4 alarm inputs, 2 outputs
// and 2 disks, read through the device plug-in; written to OUTDIR as PNG
// files. Fails when a picture is missing, too small or of one colour.
#include "Configure.h"

#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "DevSimProcess.h"
#include "HDDManager.h"
#include "KQSDK.h"
#include "LeftCenterBase.h"

#include "AppStyle.h"
#include "PageAudit.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int64_t g_alarmShotLogin = 0;
_Out_DevInfo g_alarmShotInfo{};

// The host's two callbacks over the plug-in; the summary from the login.
int AlarmShotGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int32_t analog = g_alarmShotInfo.channels - g_alarmShotInfo.digitalChannels;
        const int32_t summary[9] = {g_alarmShotInfo.channels, g_alarmShotInfo.alarmInputs,
                                    g_alarmShotInfo.alarmOutputs, analog, g_alarmShotInfo.digitalChannels,
                                    0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
        return 0;
    }
    return KQRv_GetDevConfig(g_alarmShotLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

// Nothing this tool shows is saved; a click that would write is refused.
int AlarmShotSet(long, int, void *, unsigned long, unsigned long)
{
    return -1;
}

bool AlarmShotWriteLog(const QString &file)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) &&
           out.write("LogIn\tadmin,GUI\nSaveConfig\tNetWork\nEventStart\tMotionDetect2\nEventStop\tMotionDetect2\n"
                     "FileSearch\t2024-3-9 8:05:07, 1, A\nReboot\tby user\nEventStart\tLossDetect3\n") > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's own look, as the window has it when the program hosts it.
    AppStyle::Apply(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: systemshot OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    QTemporaryDir work;
    const QString logFile = work.filePath(QStringLiteral("device.log"));
    if (!work.isValid() || !AlarmShotWriteLog(logFile))
        return 1;

    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--channels", "8", "--alarm-in", "4", "--alarm-out", "2", "--serial",
                    "SN-SIM-0042", "--log-file", logFile.toStdString(), "--hdd",
                    "0+0:1000000:412345:0:2024-03-01.08.00.00~2024-03-05.23.59.59+4:500000:99000:0", "--hdd",
                    "1+3:2000000:1500000:1"})) {
        std::fprintf(stderr, "systemshot: %s\n", sim.LastError().c_str());
        return 1;
    }
    if (!KQRv_InitSDK(7))
        return 1;
    // Only the simulator this tool started, on loopback.
    g_alarmShotLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), DevSimProcess::kDefaultUser,
                                        DevSimProcess::kDefaultPassword, &g_alarmShotInfo, 0);
    if (g_alarmShotLogin == 0) {
        std::fprintf(stderr, "systemshot: no login to the simulator\n");
        return 1;
    }

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    QWidget host;
    host.resize(760, 520);
    Configure_Init(&host);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&AlarmShotGet), reinterpret_cast<void *>(&AlarmShotSet), 1);
    Configure_Refresh();
    QRect where(0, 0, 760, 520);
    Configure_MoveWindow(&where, true);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    using Elastic = wdconf::CConfElasticWnd;
    const struct {
        int group;
        int code;
        const char *file;
    } pages[] = {{Elastic::ElasticAlarm, 61, "alarmin.png"},     {Elastic::ElasticAlarm, 62, "motion.png"},
                 {Elastic::ElasticSystemCfg, 41, "network.png"}, {Elastic::ElasticSystemInfo, 31, "version.png"},
                 {Elastic::ElasticSystemInfo, 32, "log.png"},    {Elastic::ElasticRecord, 101, "record.png"},
                 {Elastic::ElasticSystemInfo, 138, "harddisk.png"}, {Elastic::ElasticTools, 139, "storage.png"}};
    bool ok = true;
    for (const auto &page : pages) {
        wdconf::CConfElasticWnd *group = window->Group(page.group);
        if (group && window->ExpandedGroup() != group)
            QTest::mousePress(group->titleWidget(), Qt::LeftButton);
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(page.code);
        if (!button) {
            std::fprintf(stderr, "systemshot: no navigation button for %d\n", page.code);
            return 1;
        }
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
        ok = pageaudit::SaveChecked(host, outDir + QLatin1Char('/') + QLatin1String(page.file), {200, 100}, "systemshot") && ok;
    }

    {
        // The division dialog with the first disk's two partitions as the
        // simulator reports them.
        std::vector<unsigned char> disks(wdconf::kDiskRecordBytes, 0);
        if (!KQRv_GetDevConfig(g_alarmShotLogin, 138, -1, nullptr, disks.data(), 0, 0, false))
            return 1;
        const unsigned char *disk = wdconf::DiskEntry(disks.data(), 0);
        wdconf::PartitionDlg dialog;
        dialog.SetParam(
            wdconf::ConfLoad<std::int32_t>(wdconf::DiskPartition(disk, 0) + wdconf::kPartTotalMb),
            wdconf::ConfLoad<std::int32_t>(wdconf::DiskPartition(disk, 1) + wdconf::kPartTotalMb));
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return 1;
        ok = pageaudit::SaveChecked(dialog, outDir + QStringLiteral("/division.png"), {200, 100}, "systemshot") && ok;
    }
    Configure_UnInit();
    KQRv_Logout(g_alarmShotLogin);
    KQRv_UnInitSDK();
    return ok ? 0 : 1;
}
