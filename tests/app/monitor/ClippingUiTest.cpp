// Every dialog and control of the gallery, opened in English as an operator
// sees it: each visible button, label and check box is at least its size hint,
// lies inside its parent and holds its text in its font. ctest runs the table
// once more at 150 % (QT_SCALE_FACTOR); the pictures go to
// build/gallery/english-<percent>.

#include "ChangePW.h"
#include "EladticTitle.h"
#include "ElasticWnd.h"
#include "InitLanguage.h"
#include "ItemButton.h"
#include "ItemButtonBox.h"
#include "ListManageBase.h"
#include "LockDlg.h"
#include "LoginDialog.h"
#include "MonitorHandle.h"
#include "MySlider.h"
#include "MyToolBox.h"
#include "MyToolButton.h"
#include "PTZButtons.h"
#include "PTZContralWidget.h"
#include "PathListEditer.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "PushButton.h"
#include "RecordingHost.h"
#include "TipMessageWidget.h"
#include "TipsDlg.h"
#include "UiHarness.h"
#include "VersionDlg.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The English texts of the staged tree in place of the test language.
void UseEnglishTexts()
{
    QFile config(ui::TreeFile(QStringLiteral("User/Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("[Basic]\nLanguage=English\n");
    config.close();
    CInitLanguage::UnInstace();
    CInitLanguage::Instance()->Init(QString());
    ASSERT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(QString()));
}

QString ClipDescribe(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return name;
}

bool ClipInsideScrolledView(const QWidget *widget, const QWidget *top)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(w))
            return true;
        if (w == top)
            break;
    }
    return false;
}

// What of one control is cut: below its size hint, outside its parent, or a
// text wider or taller than the room for it. Empty when whole.
QStringList ClipCutParts(const QWidget *widget)
{
    QStringList cut;
    const QString name = ClipDescribe(widget);
    const QSize size = widget->size();
    const auto *label = qobject_cast<const QLabel *>(widget);
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    const QString text = label ? label->text() : button ? button->text() : QString();
    const bool wraps = label && label->wordWrap();

    // A button without text or icon shows only its picture, scaled to it; a
    // size the widget cannot reach (above its maximum) is no hint.
    const bool pictureOnly = button && text.isEmpty() && button->icon().isNull();
    const QSize hint = widget->sizeHint().boundedTo(widget->maximumSize());
    if (pictureOnly) {
    } else if (wraps) {
        if (label->heightForWidth(label->width()) > size.height())
            cut << QStringLiteral("%1: wrapped text needs %2 px, has %3").arg(name).arg(label->heightForWidth(label->width())).arg(size.height());
    } else if (hint.isValid() && (size.width() < hint.width() || size.height() < hint.height())) {
        cut << QStringLiteral("%1: %2x%3 below its size hint %4x%5")
                   .arg(name).arg(size.width()).arg(size.height()).arg(hint.width()).arg(hint.height());
    }

    // Whole inside each widget it lies in, up to its window.
    for (const QWidget *outer = widget->parentWidget(); outer && !widget->isWindow(); outer = outer->parentWidget()) {
        const QRect there(widget->mapTo(outer, QPoint(0, 0)), size);
        if (!outer->rect().contains(there)) {
            cut << QStringLiteral("%1: %2,%3 %4x%5 outside %6 of %7x%8")
                       .arg(name).arg(there.x()).arg(there.y()).arg(size.width()).arg(size.height())
                       .arg(ClipDescribe(outer)).arg(outer->width()).arg(outer->height());
            break;
        }
        if (outer->isWindow())
            break;
    }

    if (!text.isEmpty() && !wraps && !(label && label->textFormat() == Qt::RichText)) {
        const QFontMetrics metrics = widget->fontMetrics();
        const QStringList lines = text.split(QLatin1Char('\n'));
        int wide = 0;
        for (const QString &line : lines)
            wide = qMax(wide, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        const int tall = metrics.height() * int(lines.size());
        const QRect room = label ? label->contentsRect() : widget->rect();
        if (wide > room.width() || tall > room.height())
            cut << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                       .arg(name, text).arg(wide).arg(tall).arg(room.width()).arg(room.height());
    }
    return cut;
}

// A background picture of the widget's own style sheet is drawn at its own
// size: one larger than the widget is cut, one smaller is repeated (and its
// last copy cut) unless the sheet says no-repeat.
QStringList ClipCutPictures(const QWidget *widget)
{
    QStringList cut;
    const QString sheet = widget->styleSheet();
    const bool repeats = !sheet.contains(QLatin1String("no-repeat"));
    static const QRegularExpression picture(QStringLiteral("background-image\\s*:\\s*url\\(\"?([^\")]+)\"?\\)"));
    for (auto it = picture.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        const QSize own = QImageReader(path).size();
        if (!own.isValid())
            continue;
        const QSize size = widget->size();
        if (own.width() > size.width() || own.height() > size.height()
            || (repeats && (own.width() < size.width() || own.height() < size.height())))
            cut << QStringLiteral("%1: picture %2 of %3x%4 on %5x%6")
                       .arg(ClipDescribe(widget), QFileInfo(path).fileName())
                       .arg(own.width()).arg(own.height()).arg(size.width()).arg(size.height());
    }
    return cut;
}

QStringList ClipCutControls(QWidget &top)
{
    QStringList cut;
    for (QWidget *widget : top.findChildren<QWidget *>()) {
        if (!widget->isVisible() || ClipInsideScrolledView(widget, &top))
            continue;
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget))
            cut << ClipCutParts(widget) << ClipCutPictures(widget);
    }
    return cut;
}

struct ClipGalleryEntry
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    QSize size; // shown at its own size when invalid
};

std::unique_ptr<QWidget> ClipMessageBox(const char *text, bool okOnly)
{
    auto box = std::make_unique<TipsDlg>();
    ui::Seams().boxAnswers = {1};
    box->ExecWithStyle(Tr(text), Tr(QT_TR_NOOP("System.Prompt")), okOnly, TIPS_WARNING);
    return box;
}

std::unique_ptr<QWidget> ClipSectionWindow(bool open)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    auto *section = new CElasticWnd(window.get());
    section->setTitleWidget(new CEladticTitle(QStringLiteral("Device list"), 1), true);
    section->setCenterWidget(new QLabel(QStringLiteral("The section's content")));
    section->setExpanding(open);
    layout->addWidget(section);
    layout->addStretch();
    return window;
}

const ClipGalleryEntry kClipGallery[] = {
    {"login", [] { return std::unique_ptr<QWidget>(new LoginDialog); }, {}},
    {"login-remembered",
     [] {
         auto dialog = std::make_unique<LoginDialog>();
         ui::Find<QAbstractButton>(dialog.get(), QStringLiteral("m_Autobtn"))->click(); // checks both
         return std::unique_ptr<QWidget>(std::move(dialog));
     },
     {}},
    {"prompt", [] { return ClipMessageBox(QT_TR_NOOP("Tip.The password error!"), true); }, {}},
    {"logout-question", [] { return ClipMessageBox(QT_TR_NOOP("Tip.Are you sure to Logout?"), false); }, {}},
    {"lock", [] { return std::unique_ptr<QWidget>(new LockDlg); }, {}},
    {"change-password", [] { return std::unique_ptr<QWidget>(new ChangePW); }, {}},
    {"version",
     [] {
         auto dialog = std::make_unique<VersionDlg>();
         auto *info = ui::Find<QLabel>(dialog.get(), QStringLiteral("m_versionInfo"));
         info->setText(QStringLiteral("Version 1.0\n\tBuild 42"));
         info->setWordWrap(true);
         dialog->setTitle(CInitLanguage::Instance()->ConvertString(QStringLiteral("ZEB3 Version Information")));
         return std::unique_ptr<QWidget>(std::move(dialog));
     },
     {}},
    {"tip-message",
     [] {
         auto tip = std::make_unique<CTipMessageWidget>();
         tip->findChild<QTimer *>()->stop();
         tip->SetMessage(QStringLiteral("/rec/2024/cam1.avi"));
         return std::unique_ptr<QWidget>(std::move(tip));
     },
     {}},
    {"ptz-panel", [] { return std::unique_ptr<QWidget>(new PTZContralWidget); }, {}},
    {"ptz-setup", [] { return std::unique_ptr<QWidget>(new CPtzFunctionSetWidget); }, {}},
    {"ptz-setup-other-family", [] { return std::unique_ptr<QWidget>(new CPtzFuncSetWidgetEx); }, {}},
    {"ptz-pad", [] { return std::unique_ptr<QWidget>(new CPTZButtons); }, {}},
    {"command-button", [] { return std::unique_ptr<QWidget>(new CPushButton(QStringLiteral("Preset"), nullptr)); },
     {90, 26}},
    {"section-open", [] { return ClipSectionWindow(true); }, {240, 160}},
    {"section-closed", [] { return ClipSectionWindow(false); }, {240, 160}},
    {"tool-box",
     [] {
         auto box = std::make_unique<CMyToolBox>();
         for (int i = 0; i < 3; ++i)
             box->addItem(QStringLiteral("Page %1").arg(i + 1), new QLabel(QStringLiteral("Content %1").arg(i + 1)), i % 2);
         box->setCurrentItem(1);
         return std::unique_ptr<QWidget>(std::move(box));
     },
     {240, 260}},
    {"slider",
     [] {
         auto slider = std::make_unique<CMySlider>();
         slider->setRange(0, 100);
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
    {"tool-button", [] { return std::unique_ptr<QWidget>(new CMyToolButton(QStringLiteral("Tour"), nullptr)); },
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
    {"path-list-editor",
     [] {
         auto editor = std::make_unique<CPathListEditer>();
         editor->setPathList(QStringLiteral("/rec/disk1;/rec/disk2;"));
         return std::unique_ptr<QWidget>(std::move(editor));
     },
     {}},
};

} // namespace

TEST(Clipping, NoControlOfTheGalleryIsCutAtThisScale)
{
    UseEnglishTexts();
    RecordingHost host; // the PTZ panel's requests go nowhere
    CMonitorHandle::Instance()->SetMainWindow(&host);
    const int percent = qRound(qApp->devicePixelRatio() * 100);
    if (const QByteArray asked = qgetenv("QT_SCALE_FACTOR"); !asked.isEmpty()) {
        EXPECT_EQ(percent, qRound(asked.toDouble() * 100)) << "the platform took the scale";
    }
    const QString folder = QStringLiteral("gallery/english-%1").arg(percent);
    for (const ClipGalleryEntry &entry : kClipGallery) {
        SCOPED_TRACE(std::string(entry.name) + " at " + std::to_string(percent) + " %");
        std::unique_ptr<QWidget> widget = entry.make();
        if (entry.size.isValid())
            widget->resize(entry.size);
        ASSERT_TRUE(ui::ShowAt(*widget));
        EXPECT_EQ(ClipCutControls(*widget), QStringList());
        ui::Screenshot(*widget, folder, QLatin1String(entry.name));
        widget->hide();
    }
    CMonitorHandle::Instance()->SetMainWindow(nullptr);
}
