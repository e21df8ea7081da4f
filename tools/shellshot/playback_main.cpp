// playbackshot: writes three pictures of the playback page's widgets to
// <folder>, against the device simulator and its test disk's busy day:
// device_search.png, the device record search panel with three ticked
// channels; search_result.png, the result table with the rows the simulator
// found for the first of them; download_list.png, the download queue with a
// done, a running and a waiting entry. Each is checked for its size and that
// it is not blank, the rows against what the search found. Exit code 0 when
// the pictures are good. Run it on a real screen server (the playback_shot
// target uses a 1920x1080 virtual one).
#include "DevRecordSearchWidget.h"
#include "DownItem.h"
#include "DownloadList.h"
#include "DownloadListItem.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "PageAudit.h"
#include "PlayBackDlg.h"
#include "PictureButton.h"
#include "PlaybackDataCenter.h"
#include "SearchResultFrame.h"
#include "ShellShot.h"
#include "ui_DownloadListItem.h"
#include "ui_RecordSearchPanel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <iostream>
#include <set>

namespace {

const QDate kShotDay(2024, 3, 5);
// Slow enough that the longest file of the day is still running when its
// picture is taken, fast enough that the shortest is done within seconds.
constexpr int kShotRecordPaceBytes = 100000;
constexpr int kShotWaitMs = 60000;

bool ShotFail(const std::string &what)
{
    std::cerr << "playbackshot: " << what << '\n';
    return false;
}

// A picture of one colour, or nearly so, is blank.
bool ShotIsDrawn(const QImage &shot, const QSize &expected, const char *name)
{
    if (shot.isNull() || shot.size() != expected * shot.devicePixelRatio())
        return ShotFail(std::string(name) + ": the picture is " + std::to_string(shot.width()) + "x"
                        + std::to_string(shot.height()) + ", expected " + std::to_string(expected.width()) + "x"
                        + std::to_string(expected.height()));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 3)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 3)
            colours.insert(shot.pixel(x, y));
    if (colours.size() < 8)
        return ShotFail(std::string(name) + ": the picture is blank (" + std::to_string(colours.size())
                        + " colours)");
    return true;
}

bool SaveWidgetShot(QWidget &widget, const QString &path, const char *name)
{
    QApplication::processEvents();
    const QImage shot = widget.grab().toImage();
    if (!ShotIsDrawn(shot, widget.size(), name))
        return false;
    if (!shot.save(path))
        return ShotFail("cannot write " + path.toStdString());
    std::cout << "playbackshot: wrote " << path.toStdString() << '\n';
    return pageaudit::Report(widget, QString::fromLatin1(name));
}

bool ShootSearchPanel(CLiveStage &stage, CPlayBackDlg &page, const QString &out)
{
    CDevRecordSearchWidget *panel = page.DevRecordSearch();
    const long dev = stage.DeviceId();
    if (!CLiveStage::WaitUntil([&] { return panel->ChannelItem(dev, 3) != nullptr; }, kShotWaitMs))
        return ShotFail("the search panel does not list the device's channels");
    page.ShowNormalPlayback(QRect(0, 0, 1280, 800), false);
    panel->setGeometry(0, 0, 250, 720);
    panel->show();
    panel->Form().m_calendar->setSelectedDate(kShotDay);
    panel->Form().m_radioRecord->click();
    if (!panel->Form().m_checkMulti->isChecked())
        panel->Form().m_checkMulti->click();
    for (int channel : {0, 1, 2})
        panel->ChannelCheckBox(dev, channel)->click();
    if (panel->Ticked().size() != 3)
        return ShotFail("the panel ticks " + std::to_string(panel->Ticked().size()) + " channels, expected 3");
    return SaveWidgetShot(*panel, out + QStringLiteral("/device_search.png"), "device_search");
}

// Searches the ticked channels and shows the result table with the first
// channel's rows; records: what the search found for the first two channels.
bool ShootResultTable(CPlayBackDlg &page, const QString &out, std::vector<RQ_RECORD_INFO> &records)
{
    CDevRecordSearchWidget *panel = page.DevRecordSearch();
    bool ended = false;
    const QMetaObject::Connection done = QObject::connect(
        panel, &CDevRecordSearchWidget::sig_EnableSearch, panel, [&](bool enable) { ended = ended || enable; });
    panel->Form().m_btnSearch->click();
    const bool finished = CLiveStage::WaitUntil([&] { return ended; }, kShotWaitMs);
    QObject::disconnect(done);
    if (!finished)
        return ShotFail("the search did not end");
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    for (int index : {0, 1}) {
        RQ_Record_Result_Info found;
        if (store->GetQueryRecordResult(panel->GetQueryID(index, true), found) != 0 || !found.records
            || found.records->empty())
            return ShotFail("the search found nothing on channel " + std::to_string(index + 1));
        records.insert(records.end(), found.records->begin(), found.records->end());
    }
    CSearchResultFrame *frame = page.SearchResultFrame();
    frame->resize(560, 360);
    page.slot_ShowSearchResult();
    QTableWidget *table = frame->table();
    RQ_Record_Result_Info first;
    store->GetQueryRecordResult(panel->GetQueryID(0, true), first);
    const int expected = first.count;
    // The table places its cell widgets late; the picture waits for them.
    if (!CLiveStage::WaitUntil(
            [&] {
                return table->rowCount() == expected && table->cellWidget(expected - 1, 2)
                       && table->cellWidget(expected - 1, 2)->isVisible();
            },
            kShotWaitMs))
        return ShotFail("the table shows " + std::to_string(table->rowCount()) + " rows, expected "
                        + std::to_string(expected));
    return SaveWidgetShot(*frame, out + QStringLiteral("/search_result.png"), "search_result");
}

int ShotStatus(CDownloadList *list, int row)
{
    CMyListItem *item = list->item(row);
    return item ? item->data(34).toInt() : -1;
}

_DownItem *ShotEntry(const RQ_RECORD_INFO &record)
{
    auto *item = new _DownItem;
    item->byFile = true;
    item->kind = 2;
    item->devId = static_cast<int64_t>(record.deviceId);
    item->channel = record.channel;
    item->files.push_back(record);
    return item;
}

bool ShootDownloadList(CLiveStage &stage, CPlayBackDlg &page, const QString &out,
                       const std::vector<RQ_RECORD_INFO> &records)
{
    // The smallest file first, to be done; the largest then runs while the
    // last one waits.
    std::vector<RQ_RECORD_INFO> bySize = records;
    std::sort(bySize.begin(), bySize.end(),
              [](const RQ_RECORD_INFO &a, const RQ_RECORD_INFO &b) { return a.fileSize < b.fileSize; });
    CDownloadList *list = page.DownloadList();
    page.SearchResultFrame()->hide();
    page.DevRecordSearch()->hide();
    list->setGeometry(0, 0, 360, 3 * 70 + 10);
    list->show();
    page.InsertDownItem(ShotEntry(bySize.front()));
    if (!CLiveStage::WaitUntil([&] { return ShotStatus(list, 0) == 3; }, kShotWaitMs))
        return ShotFail("the first download did not finish");
    page.InsertDownItem(ShotEntry(bySize.back()));
    page.InsertDownItem(ShotEntry(bySize[bySize.size() / 2]));
    auto *running = qobject_cast<CDownloadListItem *>(list->item(1));
    if (!running
        || !CLiveStage::WaitUntil(
            [&] {
                const QString percent = running->form()->m_lbPercentage->text();
                return ShotStatus(list, 1) == 1 && percent.endsWith(QLatin1Char('%'))
                       && percent != QStringLiteral("0%");
            },
            kShotWaitMs))
        return ShotFail("the second download shows no progress");
    // The running entry holds still for its picture.
    if (!stage.Simulator().Command("dvr1 stall-downloads") || !stage.Simulator().WaitForTrace("action=stall", 1, kShotWaitMs))
        return ShotFail("the simulator did not stall the download");
    if (ShotStatus(list, 2) != 0)
        return ShotFail("the third entry is not waiting");
    return SaveWidgetShot(*list, out + QStringLiteral("/download_list.png"), "download_list");
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "playbackshot", "playback");
    if (!tool.Started())
        return 1;
    const QString &out = tool.Out();
    bool good = true;
    {
        CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4", "--disk", wdtest::FixturePath("simdisk"),
                                  "--record-pace", std::to_string(kShotRecordPaceBytes), "--channel-name", "1:Entrance",
                                  "--channel-name", "2:Lobby", "--channel-name", "3:Car park", "--channel-name",
                                  "4:Yard", "--control", "stdin"});
        if (!stage.Start(1280, 800))
            return tool.Fail(stage.Error().toStdString());
        CPlayBackDlg *page = stage.Window()->PlayBackDlg();
        std::vector<RQ_RECORD_INFO> records;
        good = ShootSearchPanel(stage, *page, out) && ShootResultTable(*page, out, records)
               && ShootDownloadList(stage, *page, out, records);
        page->hide();
    }
    return tool.Finish(good);
}
