// playbackpageshot: writes <folder>/playback.png, the playback page
// maximised with four channels of the device simulator's test disk playing
// in step and their day on the timeline, and checks its size and that each
// of the four panes shows video; then playback_results.png (the found
// recordings), playback_local.png and playback_downloads.png (the side
// panel's local record and download pages), and playback_not_opened.png
// and playback_not_opened_zh.png (the box of a picture the desktop did not
// open, in English and in Chinese). Exit code 0 when the pictures
// are good and pass the page audit. Run it
// on a real screen server (the playback_page_shot target uses a 1920x1080
// virtual one).
#include "AppPaths.h"
#include "DevRecordSearchWidget.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "LanguageManage.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "MyToolBox.h"
#include "PageAudit.h"
#include "PictureButton.h"
#include "PlayBackDlg.h"
#include "PlaybackHandle.h"
#include "Seams.h"
#include "SearchSource.h"
#include "SearchResultFrame.h"
#include "ShellShot.h"
#include "TestPattern.h"
#include "ui_RecordSearchPanel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <iostream>

namespace {

// The search calendar is set to this day; the name of the staged snapshot carries the same date,
// 20240305.
const QDate kPageShotDay(2024, 3, 5);
// Limits each single wait, not the whole run: waits that follow one another can each use it up.
constexpr int kPageShotWaitMs = 60000;
// Both the number of panes checked and the number of channels ticked. The stage's "--channels 4"
// and the wait for channel index 3 have to change with it.
constexpr int kPageShotPanes = 4;

// Returns false in every case, so a caller can report and fail in one statement, by returning the
// result or assigning it to its own flag.
bool PageShotFail(const std::string &what)
{
    std::cerr << "playbackpageshot: " << what << '\n';
    return false;
}

// Looks up the holder by object name, then takes its first direct child of class CTimerLine.
// inherits() compares the class name as text, so renaming that class would make this return null,
// as a missing holder does.
QWidget *PageShotStrip(CViewPane *panes, const char *slider)
{
    QWidget *holder = panes->findChild<QWidget *>(QString::fromLatin1(slider));
    if (!holder)
        return nullptr;
    for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->inherits("CTimerLine"))
            return child;
    return nullptr;
}

// Grabs the panes afresh on each call and stops at the first one without the test pattern, which
// lets the caller poll it until all four have a picture.
bool PageShotPanesPlay(CPlayBackDlg &page)
{
    for (int pane = 0; pane < kPageShotPanes; ++pane)
        if (!wdtest::ShowsTestPattern(page.ViewPane()->GetHWND(pane)->grab().toImage()))
            return false;
    return true;
}

// A desktop with no program for anything.
struct PageShotNoDesktop : IDesktop
{
    // False tells the page that nothing was opened, the condition its box reports.
    bool Open(const QString &) override { return false; }
};

// Pictures and audits each box the page runs, then answers it.
struct PageShotBoxes : CShotBoxes
{
    // The caller sets path before each box. The result is also the verdict on that box: a missing
    // m_Tips label or a failed picture check prints the text found, so the log shows what the box
    // said.
    bool Shoot(QDialog &dialog) override
    {
        const QLabel *text = dialog.findChild<QLabel *>(QStringLiteral("m_Tips"));
        // A text still containing "Playback." is rejected, and && then skips the picture, so no
        // file is saved for such a box.
        const bool checked = text && !text->text().contains(QLatin1String("Playback.")) &&
            pageaudit::SaveChecked(dialog, path, QSize(200, 100), "playbackpageshot");
        if (!checked)
            PageShotFail("the box " + path.toStdString() +
                         " is not good: " + (text ? text->text().toStdString() : std::string("no text")));
        return checked;
    }
};

// A snapshot of the local search that the desktop does not open: the page's
// box, in each language.
bool ShootNotOpenedBox(CShellShot &tool, CPlayBackDlg &page, const QString &out)
{
    const QString folder = CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/Picture");
    const QString picture = folder + QStringLiteral("/dvr1_1_1_20240305090015.jpg");
    QFile file(picture);
    // The literal holds no zero byte, so write() takes all four bytes, and any other count is an
    // error.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write("\xFF\xD8\xFF\xE0") != 4)
        return PageShotFail("cannot write " + picture.toStdString());
    // Closing flushes the buffered bytes to disk before the page is handed the path.
    file.close();
    RQ_RECORD_INFO record;
    // Fields not set below are zero rather than stack garbage.
    std::memset(&record, 0, sizeof record);
    record.localOrigin = SEARCH_SOURCE_LOCAL;
    record.flag = 1;
    FixedText::Copy(record.fileName, picture.toUtf8());
    Series_Play_Info series;
    series.local = SEARCH_SOURCE_LOCAL;
    series.files = {record};
    series.picture = 1;
    series.snapshot = 1;

    PageShotNoDesktop desktop;
    PageShotBoxes boxes;
    CSeams::SetDesktop(&desktop);
    CSeams::SetMessageBox(&boxes);
    bool good = true;
    for (const LanguageType language : {LANGUAGE_OTHER, LANGUAGE_CHINESE}) {
        // The language changes before the page makes its box, so that the box is built with the
        // new texts.
        tool.SwitchLanguage(language);
        // One object serves both passes. Without this reset the Chinese pass would see the English
        // box's flag and stop waiting at once.
        boxes.shown = false;
        boxes.good = false;
        boxes.path = out + (language == LANGUAGE_CHINESE ? QStringLiteral("/playback_not_opened_zh.png")
                                                         : QStringLiteral("/playback_not_opened.png"));
        page.slot_StartFilePlayback(series);
        if (!CLiveStage::WaitUntil([&] { return boxes.shown; }, kPageShotWaitMs))
            good = PageShotFail(language == LANGUAGE_CHINESE ? "no box in Chinese" : "no box in English");
        // Keeps an earlier failure: a good Chinese box cannot hide a bad English one.
        good = boxes.good && good;
    }
    CSeams::SetMessageBox(nullptr);
    CSeams::SetDesktop(nullptr);
    tool.SwitchLanguage(LANGUAGE_OTHER);
    return good;
}

// The steps depend on each other: channels listed, ticked, searched, played, then pictured. A
// failed step therefore returns at once, while failed audits and the later side-page pictures only
// clear the result and let the rest be taken.
bool ShootPlaybackPage(CShellShot &tool, CLiveStage &stage, const QString &out)
{
    CMainWidget *window = stage.Window();
    window->intPlayback(true);
    CPlayBackDlg *page = window->PlayBackDlg();
    CDevRecordSearchWidget *panel = page->DevRecordSearch();
    const long dev = stage.DeviceId();
    if (!CLiveStage::WaitUntil([&] { return panel->ChannelItem(dev, 3) != nullptr; }, kPageShotWaitMs))
        return PageShotFail("the search panel does not list the device's channels");
    page->findChild<CPictureButton *>(QStringLiteral("maxBtn"))->click();
    panel->Form().m_calendar->setSelectedDate(kPageShotDay);
    // A click toggles the box, so it is clicked only when multi-selection is off.
    if (!panel->Form().m_checkMulti->isChecked())
        panel->Form().m_checkMulti->click();
    for (int channel = 0; channel < kPageShotPanes; ++channel)
        panel->ChannelCheckBox(dev, channel)->click();
    bool ended = false;
    // Connected before the click, so a search that ends during the click is not missed. The flag
    // latches: a later disabling signal cannot clear it. The lambda refers to a local variable,
    // hence the disconnect right after the wait.
    const QMetaObject::Connection done =
        QObject::connect(panel, &CDevRecordSearchWidget::sig_EnableSearch, panel,
                         [&](bool enable) { ended = ended || enable; });
    panel->Form().m_btnSearch->click();
    const bool searched = CLiveStage::WaitUntil([&] { return ended; }, kPageShotWaitMs);
    QObject::disconnect(done);
    if (!searched)
        return PageShotFail("the search did not end");

    // The operator's double click on the timeline, inside the first minute
    // in which three of the channels record.
    CViewPane *panes = page->ViewPane();
    short hour = 9, minute = 0, second = 0;
    panes->SetTimerSliderPose(hour, minute, second);
    QWidget *strip = PageShotStrip(panes, "m_hourWidget");
    if (!strip)
        return PageShotFail("the timeline has no hour strip");
    // With the strip spanning one hour, this aims at second 50: a width of 1800 gives 1800 * 50 /
    // 3600 + 1 = 26 pixels, or 52 seconds. Multiplying first matters, as 50 / 3600 is 0 in
    // integers. Below 360 pixels the extra pixel can pass the first minute.
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(strip->width() * 50 / 3600 + 1, 3));
    if (!CPlaybackHandle::Instance()->IsMultiPlay())
        return PageShotFail("the channels do not play in step");
    if (!CLiveStage::WaitUntil([&] { return PageShotPanesPlay(*page); }, kPageShotWaitMs))
        return PageShotFail("not every pane shows video");

    QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    const QSize screen = page->screen()->availableGeometry().size();
    // A grab is measured in device pixels: at ratio 2 a 1920x1040 page gives 3840x2080. The second
    // comparison fails when the page was not maximised.
    if (shot.size() != page->size() * shot.devicePixelRatio() || page->size() != screen)
        return PageShotFail("the picture is " + std::to_string(shot.width()) + "x" +
                            std::to_string(shot.height()) + ", the screen's area " +
                            std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    const QString path = out + QStringLiteral("/playback.png");
    if (!shot.save(path))
        return PageShotFail("cannot write " + path.toStdString());
    std::cout << "playbackpageshot: wrote " << path.toStdString() << '\n';
    bool readable = pageaudit::Report(*page, QStringLiteral("playback window"));
    CPlaybackHandle::Instance()->StopMultiPlay();

    // The found recordings over the window, then the side panel's other
    // pages.
    panel->Form().m_btnSearchResult->click();
    auto *frame = page->findChild<CSearchResultFrame *>();
    auto *results = frame ? frame->findChild<QTableWidget *>(QStringLiteral("m_tableWidget")) : nullptr;
    // A non-null table implies a non-null frame, which the code below relies on.
    if (!results ||
        !CLiveStage::WaitUntil([&] { return results->isVisible() && results->rowCount() > 0; },
                               kPageShotWaitMs))
        return PageShotFail("the window shows no found recordings");
    QApplication::processEvents();
    const QString resultsPath = out + QStringLiteral("/playback_results.png");
    if (!frame->grab().save(resultsPath))
        return PageShotFail("cannot write " + resultsPath.toStdString());
    std::cout << "playbackpageshot: wrote " << resultsPath.toStdString() << '\n';
    readable = pageaudit::Report(*frame, QStringLiteral("playback window, found recordings")) && readable;
    frame->hide();
    auto *tools = page->findChild<CMyToolBox *>(QStringLiteral("m_toolBox"));
    // Indexed by tool box item. Item 0 has no name because the loop starts at 1.
    const char *const sidePages[] = {nullptr, "playback_local", "playback_downloads"};
    for (int item = 1; tools && item < 3; ++item) {
        tools->setCurrentItem(item);
        // The call stands left of &&, so the picture is taken even after an earlier failure.
        readable = pageaudit::SaveChecked(*page, out + QLatin1Char('/') + QLatin1String(sidePages[item]) +
                                                     QStringLiteral(".png"),
                                          screen, "playbackpageshot") &&
            readable;
    }
    readable = ShootNotOpenedBox(tool, *page, out) && readable;
    page->hide();
    return readable;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "playbackpageshot", "shell");
    if (!tool.Started())
        return 1;
    bool good = true;
    {
        // The inner block destroys the stage, and with it the simulated device's session, before
        // the tool finishes.
        CLiveStage stage(tool.Staged(),
                         {"--device", "dvr1", "--channels", "4", "--disk", wdtest::FixturePath("simdisk")});
        if (!stage.Start(1280, 800))
            return tool.Fail(stage.Error().toStdString());
        good = ShootPlaybackPage(tool, stage, tool.Out());
    }
    return tool.Finish(good);
}
