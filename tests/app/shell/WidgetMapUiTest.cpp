// The widget map a driving script reads (WD_WIDGET_MAP): where the shown
// windows' named widgets, their check boxes' boxes and the rows of their item
// views are on the screen, and the file kept up to date.

#include "UiHarness.h"
#include "WidgetMap.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

// The map's places by path: "x y w h" and a row's text after a tab.
std::map<QString, QString> Places(const QStringList &lines)
{
    std::map<QString, QString> places;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        EXPECT_GE(fields.size(), 5) << line.toStdString();
        if (fields.size() < 5)
            continue;
        QString place = fields.mid(1, 4).join(QLatin1Char(' '));
        if (fields.size() > 5)
            place += QLatin1Char('\t') + fields.mid(5).join(QLatin1Char('\t'));
        EXPECT_TRUE(places.emplace(fields[0], place).second) << "twice: " << fields[0].toStdString();
    }
    return places;
}

QString On(const QWidget *widget, const QRect &local)
{
    const QPoint at = widget->mapToGlobal(local.topLeft());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(local.width()).arg(local.height());
}

QWidget *Named(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

TEST(WidgetMap, NamedWidgetsBoxesAndRowsAreWhereTheScreenShowsThem)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    window.resize(400, 300);
    auto *unnamed = new QWidget(&window);
    unnamed->setGeometry(10, 10, 200, 100);
    QWidget *button = Named(unnamed, "button", QRect(5, 5, 50, 20));
    // Half outside its parent, and wholly outside.
    QWidget *cut = Named(unnamed, "cut", QRect(180, 80, 40, 40));
    Named(unnamed, "outside", QRect(300, 10, 20, 20));
    QWidget *hidden = Named(&window, "hidden", QRect(10, 150, 50, 20));
    Named(hidden, "insideHidden", QRect(0, 0, 10, 10));
    hidden->hide();
    auto *box = new QCheckBox(&window);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(250, 10, 120, 20);

    auto *tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setGeometry(10, 120, 380, 170);
    tree->setColumnCount(2);
    tree->header()->hide();
    auto *open = new QTreeWidgetItem(tree, QStringList{QStringLiteral("dvr1")});
    auto *channel =
        new QTreeWidgetItem(open, QStringList{QStringLiteral("Channel 1"), QStringLiteral("tick")});
    auto *shut = new QTreeWidgetItem(tree, QStringList{QStringLiteral("dvr2")});
    new QTreeWidgetItem(shut, QStringList{QStringLiteral("Channel 1")});
    open->setExpanded(true);
    auto *tick = new QCheckBox;
    tree->setItemWidget(channel, 1, tick);

    // Another window without a name, and one not shown.
    QWidget other;
    other.resize(100, 50);
    QWidget notShown;
    notShown.setObjectName(QStringLiteral("notShown"));

    ASSERT_TRUE(ui::ShowAt(window, 50, 50));
    ASSERT_TRUE(ui::ShowAt(other, 500, 50));
    QCoreApplication::processEvents();

    const std::map<QString, QString> places = Places(CWidgetMap::Lines());
    const QWidget *viewport = tree->viewport();
    const std::map<QString, QString> expected{
        {QStringLiteral("window"), On(&window, window.rect())},
        {QStringLiteral("window/button"), On(button, button->rect())},
        {QStringLiteral("window/cut"), On(cut, QRect(0, 0, 20, 20))},
        {QStringLiteral("window/box"), On(box, box->rect())},
        {QStringLiteral("window/tree"), On(tree, tree->rect())},
        {QStringLiteral("window/tree#0"),
         On(viewport, tree->visualRect(tree->indexFromItem(open))) + QStringLiteral("\tdvr1")},
        {QStringLiteral("window/tree#0:1"),
         On(viewport, tree->visualRect(tree->indexFromItem(open, 1))) + QLatin1Char('\t')},
        {QStringLiteral("window/tree#0/0"),
         On(viewport, tree->visualRect(tree->indexFromItem(channel))) + QStringLiteral("\tChannel 1")},
        {QStringLiteral("window/tree#0/0:1"), On(tick, tick->rect()) + QStringLiteral("\ttick")},
        {QStringLiteral("window/tree#1"),
         On(viewport, tree->visualRect(tree->indexFromItem(shut))) + QStringLiteral("\tdvr2")},
        {QStringLiteral("window/tree#1:1"),
         On(viewport, tree->visualRect(tree->indexFromItem(shut, 1))) + QLatin1Char('\t')},
        {QStringLiteral("QWidget"), On(&other, other.rect())},
    };
    for (const auto &[path, place] : expected) {
        SCOPED_TRACE(path.toStdString());
        const auto found = places.find(path);
        ASSERT_NE(found, places.end());
        EXPECT_EQ(found->second, place);
    }
    // What cannot be seen is not in the map: a widget outside its parent, a
    // hidden one and what it holds, a window not shown, the rows of a shut
    // row; unnamed widgets are left out of the paths.
    for (const auto &[path, place] : places) {
        const bool known = expected.count(path) > 0 || path.endsWith(QLatin1String("@indicator")) ||
            path.contains(QLatin1String("qt_scrollarea"));
        EXPECT_TRUE(known) << "in the map: " << path.toStdString() << " " << place.toStdString();
    }

    // A check box's box lies inside the check box at its left, in its middle;
    // a box in a row too.
    for (const auto &[path, owner] : {std::pair<QString, QWidget *>{QStringLiteral("window/box"), box},
                                      {QStringLiteral("window/tree#0/0:1"), tick}}) {
        SCOPED_TRACE(path.toStdString());
        const auto found = places.find(path + QStringLiteral("@indicator"));
        ASSERT_NE(found, places.end());
        const QStringList numbers = found->second.split(QLatin1Char(' '));
        ASSERT_EQ(numbers.size(), 4);
        const QRect indicator(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        const QRect whole(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        EXPECT_TRUE(whole.contains(indicator)) << numbers.join(' ').toStdString();
        EXPECT_GT(indicator.width(), 5);
        EXPECT_LT(indicator.left() - whole.left(), whole.height());
        // A click there ticks it.
        QTest::mouseClick(owner, Qt::LeftButton, Qt::NoModifier, owner->mapFromGlobal(indicator.center()));
        EXPECT_TRUE(qobject_cast<QCheckBox *>(owner)->isChecked());
    }
}

// The file WD_WIDGET_MAP names holds the map, and is written again when what
// is shown changes.
TEST(WidgetMap, TheFileFollowsWhatIsShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("widgets.map"));
    QObject owner;
    new CWidgetMap(file, &owner);
    const auto read = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };

    QWidget window;
    window.setObjectName(QStringLiteral("shownWindow"));
    window.resize(200, 100);
    QWidget *later = Named(&window, "later", QRect(10, 10, 30, 30));
    later->hide();
    ASSERT_TRUE(ui::ShowAt(window, 60, 70));
    const auto line = [](const char *path, const QWidget *widget) {
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        return QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
            .arg(QLatin1String(path))
            .arg(at.x())
            .arg(at.y())
            .arg(widget->width())
            .arg(widget->height());
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return read().contains(line("shownWindow", &window)); }))
        << read().toStdString();
    EXPECT_FALSE(read().contains(QStringLiteral("shownWindow/later")));

    later->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read().contains(line("shownWindow/later", later)); }))
        << read().toStdString();
    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !read().contains(QStringLiteral("shownWindow")); }))
        << read().toStdString();
}
