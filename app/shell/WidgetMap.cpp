/*
 * Writes a text map of the visible widgets to a file while the program runs. A timer calls
 * Refresh(), which has Lines() walk every top-level window through AddWidget(); that goes down the
 * children and hands item views to AddCells(). Each rectangle passes through VisibleOnScreen(),
 * and what is empty afterwards gets no line. The file is written only when the lines differ from
 * those last written.
 */
#include "WidgetMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

namespace {

constexpr int kWidgetMapPeriodMs = 200;

// A place's line; a row's line has its text (an empty one too) after it.
QString MapLine(const QString &path, const QRect &screen, const QString *rowText = nullptr)
{
    QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5")
                       .arg(path)
                       .arg(screen.x())
                       .arg(screen.y())
                       .arg(screen.width())
                       .arg(screen.height());
    // Tabs and line feeds in the text become spaces, since they separate the fields and lines of
    // the map.
    if (rowText) {
        QString flat = *rowText;
        flat.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        line += QLatin1Char('\t') + flat;
    }
    return line;
}

// The part of widget's rectangle (its own coordinates) in sight, on the
// screen: cut by every widget around it up to its window.
QRect VisibleOnScreen(const QWidget *widget, const QRect &local)
{
    // Clipping can only shrink the rectangle: a widget 100 wide whose left edge lies 30 before the
    // window's right edge comes out 30 wide. An empty result means out of sight.
    QRect seen(widget->mapToGlobal(local.topLeft()), local.size());
    for (const QWidget *around = widget->parentWidget(); around; around = around->parentWidget()) {
        seen &= QRect(around->mapToGlobal(QPoint(0, 0)), around->size());
        if (around->isWindow())
            break;
    }
    return seen;
}

// The box of a check box or radio button, on the screen.
void AddIndicator(QStringList &lines, const QString &path, const QWidget *widget)
{
    const bool radio = qobject_cast<const QRadioButton *>(widget) != nullptr;
    if (!radio && !qobject_cast<const QCheckBox *>(widget))
        return;
    QStyleOptionButton option;
    option.initFrom(widget);
    const QRect box = widget->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, widget);
    const QRect seen = VisibleOnScreen(widget, box);
    if (!seen.isEmpty())
        lines << MapLine(path + QStringLiteral("@indicator"), seen);
}

// Walks the rows below parent; rows is the "/"-joined path of parent, empty at the root.
void AddCells(QStringList &lines, const QString &path, const QAbstractItemView *view,
              const QModelIndex &parent, const QString &rows)
{
    const QAbstractItemModel *model = view->model();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const QWidget *viewport = view->viewport();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QString at =
            rows.isEmpty() ? QString::number(row) : rows + QLatin1Char('/') + QString::number(row);
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            // visualRect() is in viewport coordinates. It is cut by the viewport here, because
            // VisibleOnScreen() starts cutting at the parent of the widget it is given.
            const QRect seen = VisibleOnScreen(viewport, view->visualRect(index) & viewport->rect());
            if (seen.isEmpty())
                continue;
            const QString cell = path + QLatin1Char('#') + at +
                (column > 0 ? QLatin1Char(':') + QString::number(column) : QString());
            const QString text = index.data(Qt::DisplayRole).toString();
            lines << MapLine(cell, seen, &text);
            if (const QWidget *placed = view->indexWidget(index))
                AddIndicator(lines, cell, placed);
        }
        // Asked outside the column loop, so the children of an expanded row are looked at even
        // when that row itself is scrolled out of sight.
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            AddCells(lines, path, view, first, at);
    }
}

void AddWidget(QStringList &lines, const QWidget *widget, const QString &above)
{
    // A hidden widget ends the walk here, its children included.
    if (!widget->isVisible())
        return;
    QString path = above;
    // An unnamed widget that is no window gets no line and passes the path above on to its
    // children unchanged. A named one that is clipped away gets no line either, but its name still
    // stands in its children's paths.
    if (!widget->objectName().isEmpty() || widget->isWindow()) {
        const QString name = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        path = above.isEmpty() ? name : above + QLatin1Char('/') + name;
        const QRect seen = VisibleOnScreen(widget, widget->rect());
        if (!seen.isEmpty()) {
            lines << MapLine(path, seen);
            AddIndicator(lines, path, widget);
            const auto *view = qobject_cast<const QAbstractItemView *>(widget);
            if (view && view->model())
                AddCells(lines, path, view, view->rootIndex(), QString());
        }
    }
    // Child windows such as dialogs are skipped: topLevelWidgets() lists them, so Lines() starts a
    // path of their own for them.
    for (const QObject *child : widget->children()) {
        const auto *inner = qobject_cast<const QWidget *>(child);
        if (inner && !inner->isWindow())
            AddWidget(lines, inner, path);
    }
}

} // namespace

void CWidgetMap::StartIfAsked()
{
    // Needs the application object, which becomes the parent and so deletes the map.
    const QString file = qEnvironmentVariable(kVariable);
    if (!file.isEmpty())
        new CWidgetMap(file, QCoreApplication::instance());
}

CWidgetMap::CWidgetMap(const QString &file, QObject *parent) : QObject(parent), m_file(file)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CWidgetMap::Refresh);
    m_timer->start(kWidgetMapPeriodMs);
    // The timer stops first, so that no later tick writes the file again after its removal.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_timer->stop();
        QFile::remove(m_file);
    });
}

CWidgetMap::~CWidgetMap() = default;

QStringList CWidgetMap::Lines()
{
    QStringList lines;
    for (const QWidget *window : QApplication::topLevelWidgets())
        AddWidget(lines, window, QString());
    return lines;
}

// After a failure m_written keeps its old value, so the next tick with a differing map tries
// again. The warning comes once per run of failures; a successful write arms it again.
void CWidgetMap::Refresh()
{
    const QStringList lines = Lines();
    if (lines == m_written)
        return;
    // QSaveFile puts the new content in place only at commit(), so a script reading meanwhile does
    // not find half a map.
    QSaveFile out(m_file);
    const bool written = out.open(QIODevice::WriteOnly) &&
        out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n') >= 0 && out.commit();
    if (written)
        m_written = lines;
    else if (!m_toldFailure)
        qWarning("The widget map cannot be written to %s: %s", qPrintable(m_file),
                 qPrintable(out.errorString()));
    m_toldFailure = !written;
}
