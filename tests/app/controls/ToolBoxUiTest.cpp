// The accordion tool box and the slider with minus and plus buttons.

#include "MySlider.h"
#include "MyToolBox.h"
#include "ToolBoxItem.h"
#include "UiHarness.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A box with three pages, every signal recorded in order.
struct Box
{
    CMyToolBox box;
    QLabel *pages[3];
    QStringList events;
    Box()
    {
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QLabel(QStringLiteral("page %1").arg(i));
            // The third argument runs 0, 1, 0 over the three headers. The colour test below relies
            // on header 0 getting 0, since it edits the ItemTitle_type0 settings.
            box.addItem(QStringLiteral("Header %1").arg(i), pages[i], i % 2);
        }
        // Both overloads of both signals are recorded, so one change of page adds four entries.
        // qOverload picks the signature, because the signal name alone is ambiguous.
        QObject::connect(&box, qOverload<QWidget *>(&CMyToolBox::currentItemChanging),
                         [this](QWidget *page) { events << QStringLiteral("changing %1").arg(Name(page)); });
        QObject::connect(&box, qOverload<int>(&CMyToolBox::currentItemChanging),
                         [this](int index) { events << QStringLiteral("changing %1").arg(index); });
        QObject::connect(&box, qOverload<QWidget *>(&CMyToolBox::currentItemChanged),
                         [this](QWidget *page) { events << QStringLiteral("changed %1").arg(Name(page)); });
        QObject::connect(&box, qOverload<int>(&CMyToolBox::currentItemChanged),
                         [this](int index) { events << QStringLiteral("changed %1").arg(index); });
        box.resize(240, 300);
        EXPECT_TRUE(ui::ShowAt(box));
    }
    // A null page gives "none", because qobject_cast returns null for null. A widget that is not a
    // QLabel would give the same text.
    QString Name(QWidget *page) const
    {
        auto *label = qobject_cast<QLabel *>(page);
        return label ? label->text() : QStringLiteral("none");
    }
    // This relies on the headers being found in the order their items were added. The index must
    // be 0 to 2, as at() does not accept one out of range.
    CToolBoxItem *Header(int i) const { return box.findChildren<CToolBoxItem *>().at(i); }
    // isVisible() is true only when the parents are shown as well, so the result has a meaning
    // only after the constructor has shown the box.
    std::vector<bool> Open() const
    {
        return {pages[0]->isVisible(), pages[1]->isVisible(), pages[2]->isVisible()};
    }
};

} // namespace

TEST(ToolBox, PressingAHeaderOpensItsPageAndClosesTheOpenOne)
{
    Box b;
    EXPECT_EQ(b.Open(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(b.box.currentIndex(), -1);
    EXPECT_EQ(b.box.currentItem(), nullptr);

    ui::Click(b.Header(1), QPoint(10, 5));
    EXPECT_EQ(b.Open(), (std::vector<bool>{false, true, false}));
    // The changing signals carry the page being left and the changed signals the page entered.
    // With nothing open before the click, the first pair is a null page and -1.
    EXPECT_EQ(b.events, (QStringList{"changing none", "changing -1", "changed page 1", "changed 1"}));
    EXPECT_TRUE(b.Header(1)->isChecked());
    EXPECT_EQ(b.Header(1)->font().weight(), QFont::Bold);

    b.events.clear();
    ui::Click(b.Header(2), QPoint(10, 5));
    EXPECT_EQ(b.Open(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(b.events, (QStringList{"changing page 1", "changing 1", "changed page 2", "changed 2"}));
    EXPECT_FALSE(b.Header(1)->isChecked());
    EXPECT_EQ(b.box.currentItem(), b.pages[2]);

    // The open header closes and opens again: never all pages closed.
    b.events.clear();
    ui::Click(b.Header(2), QPoint(10, 5));
    EXPECT_EQ(b.Open(), (std::vector<bool>{false, false, true}));
    // The same page is named as the one left and the one entered, so a listener cannot take a
    // changed signal as proof of a different page.
    EXPECT_EQ(b.events, (QStringList{"changing page 2", "changing 2", "changed page 2", "changed 2"}));

    // Only the left button, and a header never toggles by itself.
    b.events.clear();
    ui::Click(b.Header(0), QPoint(10, 5), Qt::RightButton);
    EXPECT_TRUE(b.events.isEmpty());
    EXPECT_FALSE(b.Header(0)->isChecked());
}

TEST(ToolBox, ANegativeIndexClosesThePageSilently)
{
    Box b;
    b.box.setCurrentItem(0);
    // Drops what opening page 0 recorded, so that the list below shows the effect of -1 alone.
    b.events.clear();
    b.box.setCurrentItem(-1);
    EXPECT_EQ(b.Open(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(b.events.isEmpty());
    // The index stays at 0 although no page is visible. currentIndex() therefore does not tell
    // whether a page is open.
    EXPECT_EQ(b.box.currentIndex(), 0);

    // Cases no page asks for change nothing.
    QLabel stranger;
    // Three calls that must leave the state alone: a widget the box does not know, an index one
    // past the last page (valid are 0 to 2), and a page of the box passed by pointer, after which
    // the index is still 0 and not 1.
    b.box.setCurrentItem(&stranger);
    b.box.setCurrentItem(3);
    b.box.setCurrentItem(b.pages[1]);
    EXPECT_TRUE(b.events.isEmpty());
    EXPECT_EQ(b.box.currentIndex(), 0);
}

TEST(ToolBox, HeaderTitleTakesTheCheckedColourUnderThePointer)
{
    // The test writes into the skin settings, so it must have its own copy of the tree before it
    // opens the file.
    ASSERT_TRUE(ui::OwnCopyOfTree());
    {
        // Text colours no skin picture holds.
        QSettings pictures(ui::TreeFile(QStringLiteral("Resources/buttons/PicSetting.Conf")), QSettings::IniFormat);
        pictures.setValue("ItemTitle_type0/fontNormal", "0:255:0");
        pictures.setValue("ItemTitle_type0/fontChecked", "255:0:255");
    }
    // The QSettings object has left its scope by now, and its destructor writes the file. A reload
    // inside that scope could still read the old colours. The box is built after the reload, so it
    // starts with the new ones.
    ui::ReloadSkin();
    Box b;
    CToolBoxItem *header = b.Header(0);
    // Each call renders the header afresh and counts exact matches. Blended pixels at the edges of
    // letters are not counted, so the checks compare with zero and not with a fixed number.
    auto pixels = [header](QColor colour) {
        const QImage image = header->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    };
    const QColor normal(0, 255, 0);
    const QColor checked(255, 0, 255);
    EXPECT_GT(pixels(normal), 0);
    EXPECT_EQ(pixels(checked), 0);
    ui::MoveTo(header, QPoint(30, 10));
    EXPECT_GT(pixels(checked), 0) << "hovered, closed";
    EXPECT_EQ(pixels(normal), 0);
    // Takes the pointer off the header without a click, so the checked colour has to disappear
    // again.
    ui::MoveTo(b.pages[0]->parentWidget(), QPoint(5, 290));
    EXPECT_EQ(pixels(checked), 0);
    ui::Click(header, QPoint(30, 10));
    // The click left the pointer on the header, where hovering alone would give the checked
    // colour. Moving away first shows that the checked state gives it too.
    ui::MoveTo(b.pages[0]->parentWidget(), QPoint(5, 290));
    EXPECT_GT(pixels(checked), 0) << "checked, not hovered";
}

namespace {

struct Slider
{
    CMySlider control;
    QSlider *slider;
    std::vector<int> reports;
    Slider(int minimum, int maximum, int value)
    {
        slider = control.findChild<QSlider *>(QStringLiteral("m_hSlider"));
        // The range goes before the value because a QSlider clamps a value to the range it has at
        // that moment. With Qt's default of 0 to 99, a value of 128 would end as 99.
        control.setRange(minimum, maximum);
        control.setValue(value);
        QObject::connect(&control, &CMySlider::valueChanged, [this](int v) { reports.push_back(v); });
        control.resize(400, 21);
        EXPECT_TRUE(ui::ShowAt(control));
    }
    QToolButton *Button(const char *name) const { return control.findChild<QToolButton *>(QLatin1String(name)); }
    // Computes the handle's rectangle in slider coordinates from the current position. It goes
    // stale when the value changes, so callers ask again after a move. The option is filled by
    // hand because QSlider's own initStyleOption() is protected.
    QRect Handle() const
    {
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.state |= QStyle::State_Horizontal;
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = slider->sliderPosition();
        opt.sliderValue = slider->value();
        opt.singleStep = slider->singleStep();
        opt.pageStep = slider->pageStep();
        opt.subControls = QStyle::SC_None;
        return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    }
};

} // namespace

TEST(MySlider, MinusAndPlusReportTheValueEvenAtTheEnds)
{
    // At 1 in the range 1 to 15, minus has nowhere to go and still reports 1. A plain change
    // signal would stay silent there, so a report does not mean that the value moved.
    const struct {
        int minimum, maximum, value;
        const char *button;
        int reported;
    } cases[] = {
        {1, 15, 1, "m_btnSub", 1},
        {1, 15, 5, "m_btnSub", 4},
        {1, 128, 128, "m_btnPlus", 128},
        {1, 128, 64, "m_btnPlus", 65},
    };
    for (const auto &c : cases) {
        // A new control for every case keeps the reports of one click apart from those of the
        // next.
        Slider s(c.minimum, c.maximum, c.value);
        QTest::mouseClick(s.Button(c.button), Qt::LeftButton);
        EXPECT_EQ(s.reports, std::vector<int>{c.reported}) << c.button << " at " << c.value;
        EXPECT_EQ(s.control.value(), c.reported);
    }
    Slider s(0, 10, 5);
    EXPECT_EQ(s.Button("m_btnPlus")->size(), QSize(16, 16));
    EXPECT_FALSE(s.Button("m_btnPlus")->styleSheet().isEmpty());
}

TEST(MySlider, AGrooveClickReportsAtOnceAndADragReportsEveryPosition)
{
    Slider s(0, 100, 10);
    const QRect handle = s.Handle();
    // The click lands 10 pixels from the right end, well beyond the handle near the left, so the
    // slider moves by one page step and not to the pointer.
    ui::Click(s.slider, QPoint(s.slider->width() - 10, handle.center().y()));
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports[0], 10 + s.slider->pageStep());

    s.reports.clear();
    // The handle moved with the page step, so the drag needs its new place. A press at the old
    // centre could hit the groove.
    const QRect moved = s.Handle();
    ui::Press(s.slider, moved.center());
    ui::MoveTo(s.slider, moved.center() + QPoint(30, 0));
    ui::MoveTo(s.slider, moved.center() + QPoint(60, 0));
    ASSERT_GE(s.reports.size(), 2u);
    EXPECT_LT(s.reports.front(), s.reports.back());
    // The value is still the 20 left by the groove click (10 plus a page step of 10), while the
    // reports already follow the handle. The release makes the last reported position the value.
    EXPECT_EQ(s.control.value(), 20) << "tracking is off until the release";
    ui::Release(s.slider, moved.center() + QPoint(60, 0));
    EXPECT_EQ(s.control.value(), s.reports.back());
}

TEST(MySlider, KeysWheelAndSetValueReportNothing)
{
    Slider s(0, 100, 50);
    QTest::keyClick(s.slider, Qt::Key_Right);
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(50, 10), s.slider->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.slider, &wheel);
    s.control.setValue(70);
    EXPECT_TRUE(s.reports.empty());
    EXPECT_EQ(s.control.value(), 70);

    s.control.setShowBtn(false);
    EXPECT_FALSE(s.Button("m_btnSub")->isVisible());
    EXPECT_FALSE(s.Button("m_btnPlus")->isVisible());
    EXPECT_TRUE(s.slider->isVisible());
}
