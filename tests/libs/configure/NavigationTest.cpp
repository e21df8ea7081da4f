// The window's navigation: groups by ability, panels and their buttons, the
// accordion, the shared checked button and the page factory.
#include "ConfElasticWnd.h"
#include "ConfTestHost.h"
#include "ConfTestTree.h"
#include "ConfigureBase.h"
#include "ElaticTitle.h"
#include "LeftCenterBase.h"
#include "QonToolButton.h"

#include "Configure.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// A window over a scripted host; the window is the library's one window.
struct ConfWindowFixture : ::testing::Test {
    ConfTestHost host;
    QWidget parent;

    void SetUp() override
    {
        Configure_Init(&parent);
        parent.resize(900, 600);
    }
    void TearDown() override { Configure_UnInit(); }

    ConfigureWidget *Window() const { return g_configWidget; }
    // Walks the layout instead of asking Group() for each type, so the result also shows the order
    // of the groups. Items without a widget, such as spacers, drop out because qobject_cast gives
    // null for null.
    std::vector<int> GroupTypesInOrder() const
    {
        std::vector<int> types;
        QLayout *layout = Window()->LeftWidget()->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto *group = qobject_cast<CConfElasticWnd *>(layout->itemAt(i)->widget()))
                types.push_back(group->GetElasticType());
        return types;
    }
    void PressTitle(int type) { QTest::mousePress(Window()->Group(type)->titleWidget(), Qt::LeftButton); }
    // Gives an empty list both for a group whose panel is not built and for a panel without
    // buttons; a test that must tell them apart checks centerWidget(). The group itself must
    // exist.
    std::vector<int> ButtonCodes(int type) const
    {
        std::vector<int> codes;
        if (auto *panel = Window()->Group(type)->centerWidget())
            for (auto *button : panel->findChildren<CQonToolButton *>())
                codes.push_back(button->GetBtnID());
        return codes;
    }
};

} // namespace

// Each row lists the ability bytes the host sets and what they must give: bytes 0 and 6 lead to
// groups 0, 1, 3 and 4, with button 48 alone in group 1. In the row with bytes 0 and 9, byte 9
// adds no group of its own, so no system button can appear.
TEST_F(ConfWindowFixture, GroupsAndButtonsFollowTheAbilities)
{
    const struct {
        const char *name;
        std::initializer_list<int> ability;
        std::vector<int> groups;
        std::vector<int> systemCfgButtons;
        std::vector<int> alarmButtons;
    } cases[] = {
        {"none", {}, {}, {}, {}},
        {"only byte 0", {0}, {0, 3, 4}, {}, {}},
        {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}, {41, 50, 49, 42, 43, 6, 48}, {61, 62}},
        {"decode without system group", {0, 9}, {0, 3, 4}, {}, {}},
        {"byte 6 alone", {0, 6}, {0, 1, 3, 4}, {48}, {}},
        {"motion only", {0, 8}, {0, 2, 3, 4}, {}, {62}},
    };
    for (const auto &c : cases) {
        // A Refresh does not remove groups, so each row gets a new window; otherwise groups 1 and
        // 2 from the "all" row would still stand in the row after it.
        Configure_UnInit();
        Configure_Init(&parent);
        host.SetAbility(c.ability);
        Configure_Refresh();
        EXPECT_EQ(GroupTypesInOrder(), c.groups) << c.name;
        EXPECT_TRUE(Window()->isVisibleTo(&parent)) << c.name;
        if (Window()->Group(1)) {
            PressTitle(1);
            EXPECT_EQ(ButtonCodes(1), c.systemCfgButtons) << c.name;
        }
        if (Window()->Group(2)) {
            PressTitle(2);
            EXPECT_EQ(ButtonCodes(2), c.alarmButtons) << c.name;
        }
    }
}

TEST_F(ConfWindowFixture, GroupsStayAcrossDevicesAndPanelsFollowTheNewDevice)
{
    host.SetAbility({0, 1, 7});
    Configure_Refresh();
    PressTitle(0);
    EXPECT_EQ(ButtonCodes(0), (std::vector<int>{31, 32, 138}));

    // A later device qualifies the record group's neighbours anew; groups are
    // never removed and a new one is appended below.
    host.SetAbility({});
    Configure_Refresh();
    // On a new window an empty ability gives no groups at all, so these five are left from the
    // first Refresh. What the second one did drop is the built panels and the expanded group.
    EXPECT_EQ(GroupTypesInOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Window()->Group(0)->centerWidget(), nullptr);
    EXPECT_EQ(Window()->ExpandedGroup(), nullptr);
    PressTitle(0);
    EXPECT_TRUE(ButtonCodes(0).empty());

    host.SetAbility({0, 8});
    Configure_Refresh();
    PressTitle(2);
    EXPECT_EQ(ButtonCodes(2), (std::vector<int>{62}));
}

TEST_F(ConfWindowFixture, OneGroupOpenAtATime)
{
    host.SetAbility({0, 1});
    Configure_Refresh();
    PressTitle(0);
    EXPECT_EQ(Window()->ExpandedGroup(), Window()->Group(0));
    // Opening group 1 must close group 0 in both places: the group's expanded state and its
    // title's checked state, which would otherwise stay marked over a closed panel.
    PressTitle(1);
    EXPECT_EQ(Window()->ExpandedGroup(), Window()->Group(1));
    EXPECT_FALSE(Window()->Group(0)->isExpanded());
    EXPECT_FALSE(static_cast<CElaticTitle *>(Window()->Group(0)->titleWidget())->isChecked());
    PressTitle(1);
    EXPECT_EQ(Window()->ExpandedGroup(), nullptr);
    EXPECT_FALSE(Window()->Group(1)->isExpanded());

    // A double click opens on the press and closes on the double click.
    QWidget *tools = Window()->Group(3)->titleWidget();
    QTest::mousePress(tools, Qt::LeftButton);
    QTest::mouseRelease(tools, Qt::LeftButton);
    EXPECT_TRUE(Window()->Group(3)->isExpanded());
    // The double click is sent by hand after one press and release, the sequence Qt delivers for a
    // real one. The title must take it as a second press and close what the first opened.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), tools->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tools, &doubleClick);
    EXPECT_EQ(Window()->ExpandedGroup(), nullptr);
    EXPECT_FALSE(Window()->Group(3)->isExpanded());
}

namespace {

int g_confProbeFetches = 0;

// A page that counts its fetches.
class ConfProbePage : public CConfigureBase {
public:
    // Keeps the code handed over by the factory, so the test can read it back through
    // CommandCode(). The parameter pointer leads to the page's own buffer, which lives as long as
    // the page.
    ConfProbePage(QWidget *window, int code) : CConfigureBase(window)
    {
        m_nCmd = code;
        m_pParam = m_record;
    }
    void slot_GetDevConfig(int nType) override
    {
        ++g_confProbeFetches;
        CConfigureBase::slot_GetDevConfig(nType);
    }
    unsigned char m_record[64] = {};
};

CConfigureBase *ConfMakeProbe(QWidget *window, int code)
{
    return new ConfProbePage(window, code);
}

} // namespace

TEST_F(ConfWindowFixture, ButtonsShareOneCheckedStateAndTheFactoryBuildsOncePerRefresh)
{
    // The creators are shared by all windows, so the two replaced here are kept and put back at
    // the end; later tests would otherwise get probe pages.
    const ConfPageCreator before42 = ConfigureWidget::SetPageCreatorForTest(42, &ConfMakeProbe);
    const ConfPageCreator before139 = ConfigureWidget::SetPageCreatorForTest(139, &ConfMakeProbe);
    g_confProbeFetches = 0;
    host.SetAbility({0, 3, 5, 7});
    Configure_Refresh();
    PressTitle(1);
    CLeftCenterBase::RegisteredButton(42)->click();
    CConfigureBase *page = Window()->Page(42);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Window()->ShownPage(), page);
    EXPECT_EQ(g_confProbeFetches, 1);
    // The second click finds the page already built: the pointer stays the same, but the record is
    // fetched again, taking the count from 1 to 2.
    CLeftCenterBase::RegisteredButton(42)->click();
    EXPECT_EQ(Window()->Page(42), page);
    EXPECT_EQ(g_confProbeFetches, 2);

    // The SVAC button is checked by its click but opens nothing.
    CLeftCenterBase::RegisteredButton(6)->click();
    EXPECT_TRUE(CLeftCenterBase::RegisteredButton(6)->isChecked());
    EXPECT_FALSE(CLeftCenterBase::RegisteredButton(42)->isChecked());
    EXPECT_EQ(Window()->ShownPage(), page);

    // A button of another panel unchecks this panel's.
    PressTitle(2);
    CLeftCenterBase::RegisteredButton(61)->click();
    EXPECT_FALSE(CLeftCenterBase::RegisteredButton(6)->isChecked());
    EXPECT_TRUE(CLeftCenterBase::RegisteredButton(61)->isChecked());

    // The storage manager's page is built with the disk information code.
    PressTitle(3);
    CLeftCenterBase::RegisteredButton(139)->click();
    ASSERT_NE(Window()->Page(139), nullptr);
    // The page is filed under its button's code 139 but built with 138, and its fetch goes out
    // with 138 too.
    EXPECT_EQ(Window()->Page(139)->CommandCode(), 138);
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 138, -1}));

    // The Refresh drops pages and panels, so the page pointer and the earlier buttons must not be
    // used from here on; lookups by code give null until both are made anew.
    Configure_Refresh();
    EXPECT_EQ(Window()->Page(42), nullptr);
    EXPECT_EQ(Window()->ShownPage(), nullptr);
    EXPECT_EQ(CLeftCenterBase::RegisteredButton(42), nullptr);
    ConfigureWidget::SetPageCreatorForTest(42, before42);
    ConfigureWidget::SetPageCreatorForTest(139, before139);
}

TEST(ConfNavigation, RegistryKeepsTheFirstPageAndTitlesFollowTheirKind)
{
    // Made-up addresses suffice because the registry calls used here store pointers without
    // following them. The registry is shared, so DelAllBaseConfig() empties it before another test
    // can read it.
    auto *first = reinterpret_cast<CConfigureBase *>(0x10);
    auto *second = reinterpret_cast<CConfigureBase *>(0x20);
    CLeftCenterBase::AddBaseConfigure(7, first);
    CLeftCenterBase::AddBaseConfigure(7, second);
    EXPECT_EQ(CLeftCenterBase::BaseConfigure(7), first);
    CLeftCenterBase::DelBaseConfigure(7);
    EXPECT_EQ(CLeftCenterBase::BaseConfigure(7), nullptr);
    CLeftCenterBase::DelAllBaseConfig();

    CElaticTitle plain(QStringLiteral("x"), 1);
    EXPECT_EQ(plain.height(), 20);
    QSignalSpy clicked(&plain, &CElaticTitle::clicked);
    QTest::mousePress(&plain, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(&plain, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(plain.isChecked());
    // Kind 1 sets the title in bold and sizes the widget to its text: a label 60 pixels wide gives
    // a width of 78.
    plain.setTitle(QStringLiteral("Bold title"));
    EXPECT_EQ(plain.Kind(), 1);
    EXPECT_EQ(plain.width(), plain.TextLabel()->width() + 18);
    EXPECT_TRUE(plain.TextLabel()->font().bold());
}

TEST(ConfNavigation, NamespacedButtonTakesThePanelRules)
{
    ConfTestTree tree;
    tree.WritePicture(QStringLiteral("Resources/icons/item.png"), QColor(200, 30, 40));
    tree.WriteIni(QStringLiteral("Resources/icons/IconSetting.Conf"),
                  {{QStringLiteral("bus_subitem/subItem"), QStringLiteral("item.png")}});
    tree.Skin();
    QWidget window;
    // The window is declared before the panel so that the panel is destroyed first and leaves its
    // parent; the other way round the window would delete a panel living on the stack.
    CLeftCenterBase panel(&window);
    // The empty text and the fixed size of 40 by 20 keep the sampled pixel (30, 10) inside the
    // button and free of lettering.
    CQonToolButton *button = panel.AddConfigureBtn(QString(), 140);
    button->setFixedSize(40, 20);
    window.setGeometry(300, 300, 200, 100); // away from the pointer: no hover
    QCursor::setPos(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(button->underMouse());
    // The checked rule puts the skin's item picture behind the button.
    EXPECT_NE(button->grab().toImage().pixelColor(30, 10), QColor(200, 30, 40));
    button->setChecked(true);
    EXPECT_EQ(button->grab().toImage().pixelColor(30, 10), QColor(200, 30, 40));
    // The checked state is shared between panels, so it is cleared while this button still exists.
    CLeftCenterBase::ReSetBtnState();
}

} // namespace wdconf
