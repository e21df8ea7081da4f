// Every dialog and control of the gallery, opened in English as an operator
// sees it, through the page audit (PageAudit.h): each visible button, label
// and check box is at least its size hint, lies inside its parent, holds its
// text in its font and reads against what is drawn behind it. ctest runs the
// table once more at 150 % (QT_SCALE_FACTOR); the pictures go to
// build/gallery/english-<percent>.

#include "ChangePW.h"
#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "ItemButton.h"
#include "ItemButtonBox.h"
#include "ListManageBase.h"
#include "LockDlg.h"
#include "LoginDialog.h"
#include "MessageBoxFit.h"
#include "MonitorHandle.h"
#include "MySlider.h"
#include "MyToolBox.h"
#include "MyToolButton.h"
#include "PageAudit.h"
#include "PTZButtons.h"
#include "PTZContralWidget.h"
#include "PathListEditer.h"
#include "PictureButton.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "PushButton.h"
#include "RecordingHost.h"
#include "TipMessageWidget.h"
#include "controls/TipsDlg.h"
#include "UiHarness.h"
#include "VersionDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One picture of the gallery. The widget is described by a function because the table is a global,
// filled before the application object exists, when no widget may be built. The test calls make
// when the entry's turn comes.
struct ClipGalleryEntry
{
    // Names the entry in failure messages and also serves as the name of its picture file.
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    QSize size; // shown at its own size when invalid
};

// Gives back a message box that has already been run once, so it carries its texts and buttons as
// the program sets them. The text is a translation key: callers mark it with QT_TR_NOOP, and Tr
// looks it up when the box is built, in the language chosen by then.
std::unique_ptr<QWidget> ClipMessageBox(const char *text, bool okOnly)
{
    auto box = std::make_unique<TipsDlg>();
    // The prepared answer has to be in place before ExecWithStyle, which takes it instead of
    // waiting for an operator to press a button.
    ui::Seams().boxAnswers = {1};
    box->ExecWithStyle(Tr(text), Tr(QT_TR_NOOP("System.Prompt")), okOnly, wdkit::TIPS_WARNING);
    return box;
}

// The message after a login that found damaged files, as the login words it.
std::unique_ptr<QWidget> ClipDamagedFilesBox(const QStringList &names)
{
    QString text = Tr(QT_TR_NOOP("System.Some files could not be read and were left out of this session:"));
    // Adds one line for each name below the opening sentence, so four names make a box of at least
    // five lines and one very long name tests the width instead. With no names only the sentence
    // is left.
    for (const QString &name : names) {
        const QString path = QStringLiteral("/home/operator/watchdesk/User/") + name;
        // The three values go into one arg call, which fills the places in a single pass. With
        // chained calls a path that contained a "%2" of its own would be filled in by the next
        // value.
        text += QLatin1Char('\n') +
            Tr(QT_TR_NOOP("System.%1: %2, kept as %3"))
                .arg(path, QStringLiteral("not well-formed XML (line 1)"),
                     path + QStringLiteral(".broken-20261215-094512"));
    }
    auto box = std::make_unique<TipsDlg>();
    ui::Seams().boxAnswers = {1};
    box->ExecWithStyle(text, Tr(QT_TR_NOOP("System.Prompt")), true, wdkit::TIPS_WARNING);
    return box;
}

// A collapsible section inside a plain window, open or closed. The entries give both states the
// same size, so the two pictures can be compared.
std::unique_ptr<QWidget> ClipSectionWindow(bool open)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    auto *section = new CElasticWnd(window.get());
    section->setTitleWidget(new CEladticTitle(QStringLiteral("Device list"), 1), true);
    section->setCenterWidget(new QLabel(QStringLiteral("The section's content")));
    section->setExpanding(open);
    layout->addWidget(section);
    // Takes up the height the section does not need; otherwise the layout would spread the section
    // over the whole window and a closed one would not look closed.
    layout->addStretch();
    return window;
}

// Check boxes and radio buttons, ticked and not, enabled beside disabled.
std::unique_ptr<QWidget> ClipChoices()
{
    auto window = std::make_unique<QWidget>();
    auto *columns = new QHBoxLayout(window.get());
    for (const bool enabled : {true, false}) {
        auto *column = new QWidget(window.get());
        auto *layout = new QVBoxLayout(column);
        const QString state = enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
        // Counts through the four kinds: 0 and 1 are check boxes, 2 and 3 radio buttons, and the
        // even ones are ticked. The second radio button, for example, is i = 3 and reads "Off,
        // enabled" in the first column.
        for (int i = 0; i < 4; ++i) {
            const QString text = QStringLiteral("%1, %2").arg(i % 2 ? QStringLiteral("Off") : QStringLiteral("On"), state);
            // Both branches of the conditional need a common type, and the two button classes
            // share only a base, hence the cast.
            QAbstractButton *choice =
                i < 2 ? static_cast<QAbstractButton *>(new QCheckBox(text, column)) : new QRadioButton(text, column);
            // Radio buttons under one parent normally untick each other. With that off, each
            // button keeps the state given to it, whatever its neighbours do.
            choice->setAutoExclusive(false);
            choice->setChecked(i % 2 == 0);
            layout->addWidget(choice);
        }
        // Disabling the column disables the buttons in it, which is enough here because their look
        // follows from their effective state.
        column->setEnabled(enabled);
        columns->addWidget(column);
    }
    return window;
}

// The program's text buttons, one of each face, enabled beside disabled.
std::unique_ptr<QWidget> ClipButtons()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    auto window = std::make_unique<QWidget>();
    auto *columns = new QHBoxLayout(window.get());
    for (const bool enabled : {true, false}) {
        auto *column = new QWidget(window.get());
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(new QPushButton(QStringLiteral("Apply"), column));
        auto *picture = new CPictureButton(column);
        picture->setText(QStringLiteral("Search"));
        app->SetBtnPicState(picture, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
        layout->addWidget(picture);
        // The group names the skin pictures that make up a button's face. Only the checkable
        // button is also ticked, so one sheet is seen in its plain state and the other in its
        // checked one.
        const struct {
            const char *group;
            const char *text;
            bool checkable;
        } sheets[] = {{"MainWig_Operate_Btn", "Save", false}, {"Weeday_chk", "Mon", true}};
        for (const auto &sheet : sheets) {
            auto *button = new QToolButton(column);
            button->setText(QLatin1String(sheet.text));
            button->setCheckable(sheet.checkable);
            button->setChecked(sheet.checkable);
            int width = 0;
            int height = 0;
            // The call also fills in width and height, which start at 0.
            button->setStyleSheet(app->GetBtnPicStyleSheet(QLatin1String(sheet.group), width, height,
                                                           sheet.checkable, false, CAppSkin::kPictureFile));
            // The button is fixed to the picture's size only if both numbers were filled in;
            // otherwise it keeps the size the layout gives it.
            if (width > 0 && height > 0)
                button->setFixedSize(width, height);
            layout->addWidget(button);
        }
        // Each disabled on its own, as the pages do: a picture button picks
        // its face when it is.
        for (QAbstractButton *button : column->findChildren<QAbstractButton *>())
            button->setEnabled(enabled);
        columns->addWidget(column);
    }
    return window;
}

// The gallery, in the order it is shown. An empty size leaves the widget at its own size; controls
// that normally get their size from a page have one given here. Entries that need a certain state,
// such as a text, a selection or a disabled panel, set it in their function before the widget is
// shown.
const ClipGalleryEntry kClipGallery[] = {
    {"login", [] { return std::unique_ptr<QWidget>(new LoginDialog); }, {}},
    {"login-remembered",
     [] {
         auto dialog = std::make_unique<LoginDialog>();
         // Clicked and not merely set, so the dialog's own reaction to the click runs and ticks
         // the second box too.
         ui::Find<QAbstractButton>(dialog.get(), QStringLiteral("m_Autobtn"))->click(); // checks both
         return std::unique_ptr<QWidget>(std::move(dialog));
     },
     {}},
    {"prompt", [] { return ClipMessageBox(QT_TR_NOOP("Tip.The password error!"), true); }, {}},
    {"logout-question", [] { return ClipMessageBox(QT_TR_NOOP("Tip.Are you sure to Logout?"), false); }, {}},
    {"damaged-files",
     [] {
         return ClipDamagedFilesBox({QStringLiteral("admin/alarmlink.xml"), QStringLiteral("admin/MonitorScheme.xml"),
                                     QStringLiteral("admin/preview.xml"), QStringLiteral("PasswordKey")});
     },
     {}},
    {"damaged-file-of-a-long-name", [] { return ClipDamagedFilesBox({msgbox::LongPath().mid(1)}); }, {}},
    {"lock", [] { return std::unique_ptr<QWidget>(new LockDlg); }, {}},
    {"change-password", [] { return std::unique_ptr<QWidget>(new ChangePW); }, {}},
    {"version",
     [] {
         auto dialog = std::make_unique<VersionDlg>();
         auto *info = ui::Find<QLabel>(dialog.get(), QStringLiteral("m_versionInfo"));
         // A fixed text, so the picture does not change with each build. The line break and the
         // tab give the label more than one line to fit.
         info->setText(QStringLiteral("Version 1.0\n\tBuild 42"));
         info->setWordWrap(true);
         dialog->setTitle(CInitLanguage::Instance()->ConvertString(QStringLiteral("ZEB3 Version Information")));
         return std::unique_ptr<QWidget>(std::move(dialog));
     },
     {}},
    {"tip-message",
     [] {
         auto tip = std::make_unique<CTipMessageWidget>();
         // Stopped so that nothing the tip does on its timer can change it between the audit and
         // the picture.
         tip->findChild<QTimer *>()->stop();
         tip->SetMessage(QStringLiteral("/rec/2024/cam1.avi"));
         return std::unique_ptr<QWidget>(std::move(tip));
     },
     {}},
    {"ptz-panel", [] { return std::unique_ptr<QWidget>(new PTZContralWidget); }, {}},
    {"ptz-setup", [] { return std::unique_ptr<QWidget>(new CPtzFunctionSetWidget); }, {}},
    {"ptz-setup-other-family", [] { return std::unique_ptr<QWidget>(new CPtzFuncSetWidgetEx); }, {}},
    {"ptz-panel-disabled",
     [] {
         auto panel = std::make_unique<PTZContralWidget>();
         // Disabled through the panel's own method and not through setEnabled, so the picture
         // shows what the program itself makes of a disabled panel.
         panel->EnableWindow(false, PluginFamily::Own);
         return std::unique_ptr<QWidget>(std::move(panel));
     },
     {}},
    {"ptz-pad", [] { return std::unique_ptr<QWidget>(new CPTZButtons); }, {}},
    {"command-button",
     [] { return std::unique_ptr<QWidget>(new CPushButton(QStringLiteral("Preset"), nullptr)); },
     {90, 26}},
    {"section-open", [] { return ClipSectionWindow(true); }, {240, 160}},
    {"section-closed", [] { return ClipSectionWindow(false); }, {240, 160}},
    {"tool-box",
     [] {
         auto box = std::make_unique<CMyToolBox>();
         for (int i = 0; i < 3; ++i)
             box->addItem(QStringLiteral("Page %1").arg(i + 1), new QLabel(QStringLiteral("Content %1").arg(i + 1)), i % 2);
         // A page other than the first is opened, so headers are seen both above and below the
         // content.
         box->setCurrentItem(1);
         return std::unique_ptr<QWidget>(std::move(box));
     },
     {240, 260}},
    {"slider",
     [] {
         auto slider = std::make_unique<CMySlider>();
         slider->setRange(0, 100);
         // A value away from both ends, so the groove is visible on either side of the handle.
         slider->setValue(40);
         return std::unique_ptr<QWidget>(std::move(slider));
     },
     {240, 40}},
    {"list-with-add-button",
     [] {
         auto list = std::make_unique<CListManageBase>();
         for (const char *text : {"Plan A", "Plan B"})
             list->addItem(QLatin1String(text));
         return std::unique_ptr<QWidget>(std::move(list));
     },
     {220, 150}},
    {"tool-button",
     [] { return std::unique_ptr<QWidget>(new CMyToolButton(QStringLiteral("Tour"), nullptr)); },
     {120, 30}},
    {"item-button-box",
     [] {
         auto box = std::make_unique<CItemButtonBox>();
         for (const char *text : {"Live", "Playback", "Settings"})
             box->addItem(QLatin1String(text));
         box->setCurrentItem(1);
         return std::unique_ptr<QWidget>(std::move(box));
     },
     {}},
    {"choices", [] { return ClipChoices(); }, {}},
    {"buttons", [] { return ClipButtons(); }, {}},
    {"path-list-editor",
     [] {
         auto editor = std::make_unique<CPathListEditer>();
         // Two entries, each closed by a semicolon, the last one included.
         editor->setPathList(QStringLiteral("/rec/disk1;/rec/disk2;"));
         return std::unique_ptr<QWidget>(std::move(editor));
     },
     {}},
};

} // namespace

// Builds, shows, audits and photographs one gallery entry after another. The scale is fixed when
// the application starts, so one run covers one scale and the folder name carries it.
TEST(Clipping, NoControlOfTheGalleryIsCutAtThisScale)
{
    // Chosen before the first entry is made, because the widgets take their texts while they are
    // being built.
    ui::UseLanguage(QStringLiteral("English"));
    RecordingHost host; // the PTZ panel's requests go nowhere
    CMonitorHandle::Instance()->SetMainWindow(&host);
    // The ratio is turned into a whole percentage, so 1.5 becomes 150; rounding absorbs small
    // errors of the floating-point product.
    const int percent = qRound(qApp->devicePixelRatio() * 100);
    // Compared only if a scale was asked for. Without this check a platform that ignored the
    // variable would audit the normal size again under the impression that it was the larger one.
    if (const QByteArray asked = qgetenv("QT_SCALE_FACTOR"); !asked.isEmpty()) {
        EXPECT_EQ(percent, qRound(asked.toDouble() * 100)) << "the platform took the scale";
    }
    const QString folder = QStringLiteral("gallery/english-%1").arg(percent);
    for (const ClipGalleryEntry &entry : kClipGallery) {
        // Names the entry and the scale in each failure inside the loop, which all come from the
        // same few lines.
        SCOPED_TRACE(std::string(entry.name) + " at " + std::to_string(percent) + " %");
        std::unique_ptr<QWidget> widget = entry.make();
        // A default QSize is -1 by -1 and therefore invalid, so entries with empty braces skip the
        // resize.
        if (entry.size.isValid())
            widget->resize(entry.size);
        ASSERT_TRUE(ui::ShowAt(*widget));
        // Compared with an empty list instead of testing for emptiness, so a failure prints the
        // faults themselves. It does not end the test, so the picture of a faulty entry is still
        // taken and the later entries are still checked.
        EXPECT_EQ(pageaudit::Faults(*widget), QStringList());
        ui::Screenshot(*widget, folder, QLatin1String(entry.name));
        widget->hide();
    }
    CMonitorHandle::Instance()->SetMainWindow(nullptr);
}
