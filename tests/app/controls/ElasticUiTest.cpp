// The collapsible section and its title bar.

#include "ElasticWnd.h"
#include "EladticTitle.h"
#include "GlobalAppData.h"
#include "UiHarness.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The triangle is drawn in the skin's text colour.
bool IsTriangle(const QImage &image, int x, int y)
{
    // The colours must match exactly, so a blended edge pixel counts as no triangle; sample points
    // have to lie well inside the shape. Image and widget coordinates agree only at a device pixel
    // ratio of 1.
    return image.pixelColor(x, y) == QColor::fromRgb(CGlobalAppData::Instance()->Skin().mainColor);
}

QString IconPath(const char *name)
{
    return CGlobalAppData::Instance()->GetIconPath(QLatin1String(name), QStringLiteral("MainWnd"));
}

} // namespace

TEST(EladticTitle, TextBarPointsRightWhenClosedAndDownWhenOpen)
{
    // The second argument picks the kind of bar: 1 draws a text bar with a triangle, 0 shows a
    // picture.
    CEladticTitle bar(QStringLiteral("Section"), 1);
    EXPECT_EQ(bar.objectName(), QStringLiteral("title"));
    EXPECT_EQ(bar.minimumHeight(), 20);
    EXPECT_EQ(bar.maximumHeight(), 20);
    bar.resize(200, 20);
    const int w = 200;

    // Pixels inside only the right-pointing triangle, and only the down one.
    const QPoint rightOnly(w - 14, 11);
    const QPoint downOnly(w - 15, 8);
    QImage closed = bar.grab().toImage();
    EXPECT_TRUE(IsTriangle(closed, rightOnly.x(), rightOnly.y()));
    EXPECT_FALSE(IsTriangle(closed, downOnly.x(), downOnly.y()));

    QSignalSpy checked(&bar, &CEladticTitle::checked);
    bar.setChecked(true);
    ASSERT_EQ(checked.count(), 1);
    EXPECT_TRUE(checked.at(0).at(0).toBool());
    QImage open = bar.grab().toImage();
    EXPECT_TRUE(IsTriangle(open, downOnly.x(), downOnly.y()));
    EXPECT_FALSE(IsTriangle(open, rightOnly.x(), rightOnly.y()));
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(bar, QStringLiteral("gallery"), QStringLiteral("eladtic-text-open"))));
}

TEST(EladticTitle, PictureBarSwapsItsBackgroundAndDrawsNoTriangle)
{
    CEladticTitle bar(QStringLiteral("Section"), 0);
    EXPECT_EQ(bar.maximumHeight(), QPixmap(IconPath("eladtic")).height());
    // A picture that fails to load has height 0, and the comparison above could then pass as 0
    // equal to 0.
    EXPECT_GT(bar.maximumHeight(), 0);
    bar.resize(240, bar.maximumHeight());

    bar.setChecked(true);
    EXPECT_TRUE(bar.styleSheet().contains(IconPath("eladticck"))) << bar.styleSheet().toStdString();
    const QImage open = bar.grab().toImage();
    bar.setChecked(false);
    // The bracket closes the url in the style sheet, so the match has to end with the path and a
    // longer path that starts the same does not count.
    EXPECT_TRUE(bar.styleSheet().contains(IconPath("eladtic") + QLatin1Char(')')));
    const QImage closed = bar.grab().toImage();
    EXPECT_NE(open, closed);
    // Each image is tested at the point its own state would cover, so a triangle drawn in either
    // state would be found.
    EXPECT_FALSE(IsTriangle(closed, 240 - 14, 11));
    EXPECT_FALSE(IsTriangle(open, 240 - 15, 8));
}

TEST(EladticTitle, OnlyALeftPressTogglesUnlessPressesAreDisabled)
{
    CEladticTitle bar(QStringLiteral("Section"), 1);
    bar.resize(200, 20);
    QSignalSpy checked(&bar, &CEladticTitle::checked);
    QSignalSpy clicked(&bar, &CEladticTitle::clicked);
    // Runs while clicked is being sent and so proves the order: the new state has been announced
    // by then. It expects exactly one change, so a second successful click in this test would fail
    // here.
    QObject::connect(&bar, &CEladticTitle::clicked, [&] { EXPECT_EQ(checked.count(), 1); });

    QTest::mouseClick(&bar, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(&bar, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(checked.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(bar.isChecked());

    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(bar.isChecked());
    EXPECT_EQ(clicked.count(), 1);

    // Disabling presses keeps the current state and also silences clicked, so the count stays at
    // 1.
    bar.setEnablePress(false);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(bar.isChecked());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(EladticTitle, SetTitleMakesABoldTextBarWithItsTriangleRightOfTheText)
{
    // Starts as a picture bar, so the test also covers the switch to a text bar that setTitle
    // makes.
    CEladticTitle bar(QStringLiteral("x"), 0);
    bar.setTitle(QStringLiteral("A longer section title"));
    const QLabel *title = bar.findChild<QLabel *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("A longer section title"));
    EXPECT_EQ(title->font().weight(), QFont::Bold);
    EXPECT_EQ(bar.minimumWidth(), bar.maximumWidth());
    // The text ends at the layout's left margin plus the text's own width. If that came to 150,
    // the bar would have to be at least 166 wide to keep its last 16 pixels for the triangle.
    const int textEnd = bar.layout()->contentsMargins().left() + title->fontMetrics().horizontalAdvance(title->text());
    EXPECT_GE(bar.width() - 16, textEnd) << "the triangle starts 16 pixels before the bar's end";
    // A text bar from now on: it draws its triangle.
    bar.setFixedSize(200, 20);
    // The width was fixed by setTitle, so it takes setFixedSize and not resize to bring the bar to
    // 200, where (186, 11) lies inside the right-pointing triangle.
    EXPECT_TRUE(IsTriangle(bar.grab().toImage(), 200 - 14, 11));
}

namespace {

// A section with an elastic title and a centre label, shown.
struct Section
{
    // Owns the widgets behind the pointers below through Qt's parent tree, so they live exactly as
    // long as the window unless a setter replaces them.
    QWidget window;
    CElasticWnd *section;
    CEladticTitle *title;
    QLabel *center;
    Section(bool elastic = true)
    {
        auto *layout = new QVBoxLayout(&window);
        section = new CElasticWnd(&window);
        layout->addWidget(section);
        title = new CEladticTitle(QStringLiteral("Title"), 1);
        center = new QLabel(QStringLiteral("centre"));
        section->setTitleWidget(title, elastic);
        section->setCenterWidget(center);
        // Closed before the window is shown, so every test starts from a hidden centre and an
        // unchecked title.
        section->setExpanding(false);
        window.resize(240, 200);
        // A fatal assertion cannot be used in a constructor, because it returns a value.
        EXPECT_TRUE(ui::ShowAt(window));
    }
    void ClickTitle() { ui::Click(title, QPoint(10, 10)); }
};

} // namespace

TEST(ElasticWnd, ALeftClickOnTheTitleTogglesSectionAndTitleTogether)
{
    Section s;
    QSignalSpy expanded(s.section, &CElasticWnd::expanded);
    QSignalSpy active(s.section, &CElasticWnd::sig_activeWidget);

    s.ClickTitle();
    EXPECT_TRUE(s.center->isVisible());
    EXPECT_TRUE(s.title->isChecked());
    EXPECT_TRUE(s.section->isExpanded());
    // expanded is sent for an opening only, whereas sig_activeWidget is sent for every left click.
    // After the second click the counts are therefore 1 and 2.
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_EQ(expanded.at(0).at(0).value<QWidget *>(), s.section);

    s.ClickTitle();
    EXPECT_FALSE(s.center->isVisible());
    EXPECT_FALSE(s.title->isChecked());
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(active.count(), 2);

    ui::Click(s.title, QPoint(10, 10), Qt::RightButton);
    EXPECT_FALSE(s.center->isVisible());
    EXPECT_EQ(active.count(), 2);
}

TEST(ElasticWnd, ADoubleClickTogglesSectionAndTitleInStep)
{
    Section s;
    QSignalSpy active(s.section, &CElasticWnd::sig_activeWidget);
    ui::DoubleClick(s.title, QPoint(10, 10));
    // Every press and the double click reach both: they end in the same state.
    EXPECT_GE(active.count(), 2);
    EXPECT_EQ(s.title->isChecked(), s.section->isExpanded());
    EXPECT_EQ(s.center->isVisible(), s.section->isExpanded());
    // The section starts closed and each activation flips it, so an odd count means open: 2
    // activations leave it closed, 3 leave it open.
    EXPECT_EQ(s.section->isExpanded(), active.count() % 2 == 1);
}

TEST(ElasticWnd, AFixedSectionStaysOpenAndReleasingItTogglesOnlyTheSection)
{
    Section s;
    QSignalSpy active(s.section, &CElasticWnd::sig_activeWidget);
    // Fixing opens the section and checks the title at once, and it disables the title's own
    // presses.
    s.section->setFixExpand(true);
    EXPECT_TRUE(s.center->isVisible());
    EXPECT_TRUE(s.title->isChecked());

    s.ClickTitle();
    s.ClickTitle();
    // Clicks on a fixed section are still reported, although they change nothing.
    EXPECT_EQ(active.count(), 2);
    EXPECT_TRUE(s.center->isVisible());
    EXPECT_TRUE(s.title->isChecked());

    s.section->setFixExpand(false);
    // After the release the section follows clicks again but the title does not, so from here on
    // the two can differ: the section closes while the title stays checked.
    s.ClickTitle();
    EXPECT_FALSE(s.center->isVisible());
    EXPECT_TRUE(s.title->isChecked()) << "the title's presses stay disabled";
    s.ClickTitle();
    EXPECT_TRUE(s.center->isVisible());
}

TEST(ElasticWnd, OpeningFromCodeSignalsNothing)
{
    Section s;
    QSignalSpy expanded(s.section, &CElasticWnd::expanded);
    s.section->setExpanding(true);
    EXPECT_TRUE(s.center->isVisible());
    EXPECT_TRUE(s.title->isChecked());
    EXPECT_EQ(expanded.count(), 0);

    // Kept open: clicks never close it, isExpanding always opens it.
    s.section->setAutoExpand(false);
    s.ClickTitle();
    EXPECT_TRUE(s.center->isVisible());
    // Despite its name this call is no plain query: it acts on the section and announces the
    // opening, even when given false.
    EXPECT_TRUE(s.section->isExpanding(false));
    // Counts what the click and the isExpanding call sent between them; setExpanding added
    // nothing.
    EXPECT_EQ(expanded.count(), 2);

    // Before any centre widget: only the state and an elastic title.
    CElasticWnd bare;
    auto *title = new CEladticTitle(QStringLiteral("t"), 1);
    bare.setTitleWidget(title, true);
    bare.setExpanding(true);
    EXPECT_TRUE(bare.isExpanded());
    EXPECT_TRUE(title->isChecked());

    // A title that is not elastic is left alone.
    Section plain(false);
    // The section opens, but only a title passed as elastic has its checked state moved along with
    // it.
    plain.section->setExpanding(true);
    EXPECT_FALSE(plain.title->isChecked());
}

TEST(ElasticWnd, ReplacingTheTitleDeletesTheOldOneAndPutsTheNewOneOnTop)
{
    CElasticWnd section;
    QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
    section.setTitleWidget(first, false);
    section.setCenterWidget(new QLabel(QStringLiteral("centre")));
    auto *second = new QLabel(QStringLiteral("second"));
    section.setTitleWidget(second, false);
    // The pointer clears itself when the label is destroyed. No event loop runs in between, so
    // this also shows that the old title is deleted at once and not later.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(section.layout()->itemAt(0), nullptr);
    EXPECT_EQ(section.layout()->itemAt(0)->widget(), second);

    // Item 0 of the layout is the title and item 1 the centre. Replacing the centre must delete
    // the old widget in the same way and leave the layout's margins as they are.
    QPointer<QWidget> oldCenter = section.layout()->itemAt(1)->widget();
    section.setCenterWidget(new QLabel(QStringLiteral("new")));
    EXPECT_TRUE(oldCenter.isNull());
    EXPECT_EQ(section.layout()->contentsMargins(), QMargins(1, 0, 1, 0));
}
