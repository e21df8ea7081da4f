/*
 * Builds a row that switches between a 20-pixel strip of cells and a taller centre pane. Both
 * constructors share the same frame and differ in what they put below the pane's title. Cells,
 * title and close button have no handlers of their own: their mouse events pass through the row's
 * event filter, which swaps the two views or asks the receiver to remove the row. Cells do not
 * exist until setHeaderLabels is called, so texts for them must be set after it.
 */
#include "MyTableItem.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyHeaderLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The face of a row and of its title, from the skin.
QString TableItemFace()
{
    return CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/table_row"),
                                                       CAppSkin::kOemStyleFile);
}

} // namespace

CMyTableItem::CMyTableItem(QWidget *parent)
    : QFrame(parent)
{
    BuildFrame();
    setupCenterWidget();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

// The row keeps a plain pointer to custom and uses it at each show, so the widget must live as
// long as the row. With null the pane holds just its title.
CMyTableItem::CMyTableItem(QWidget *custom, QWidget *parent)
    : QFrame(parent)
    , m_customWidget(custom)
{
    BuildFrame();
    if (custom)
        m_centerLayout->addWidget(custom);
}

void CMyTableItem::BuildFrame()
{
    // The name ties the border to this frame. A bare QFrame selector would also put it around the
    // labels, cells and splitter inside, which are frames too.
    setObjectName(QStringLiteral("item"));
    setStyleSheet(QStringLiteral("QFrame#item{border:1px solid #B0B0B0; border-radius:4px;}"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);
    m_mainLayout->setSpacing(0);
    // Keeps the row from growing beyond the largest size its layout allows.
    m_mainLayout->setSizeConstraint(QLayout::SetMaximumSize);

    m_header = new QSplitter(this);
    m_header->setMinimumHeight(20);
    m_header->setMaximumHeight(20);
    m_header->setHandleWidth(1);
    // The QFrame#header rule reaches the cells through the splitter, because setHeaderLabels gives
    // each of them the object name "header".
    m_header->setStyleSheet(QStringLiteral("QSplitter::handle{background-color:rgb(176, 176, 176);}"
                                           "QFrame#header{%1}")
                                .arg(TableItemFace()));
    m_mainLayout->addWidget(m_header);

    // In no layout: the button floats over the row and resizeEvent places it.
    m_closeButton = new QToolButton(this);
    m_closeButton->setText(QStringLiteral("X"));
    m_closeButton->setFixedSize(15, 15);
    m_closeButton->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
    m_closeButton->installEventFilter(this);

    m_center = new QWidget(this);
    m_center->setObjectName(QStringLiteral("center"));
    m_center->setStyleSheet(QStringLiteral("QWidget#center{%1}").arg(TableItemFace()));
    // An explicit hide keeps the pane closed when the row itself is shown, so a new row starts
    // collapsed.
    m_center->hide();
    m_centerTitle = new QLabel(QStringLiteral("header"), m_center);
    m_centerTitle->setMinimumHeight(20);
    m_centerTitle->installEventFilter(this);
    m_centerLayout = new QVBoxLayout(m_center);
    m_centerLayout->setContentsMargins(6, 0, 6, 0);
    m_centerLayout->setAlignment(Qt::AlignTop);
    m_centerLayout->addWidget(m_centerTitle);
    m_mainLayout->addWidget(m_center);
}

void CMyTableItem::setupCenterWidget()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    const QString captions[3] = {Tr("Monitor.Device Model:"), Tr("Monitor.IP:"), Tr("Monitor.Port:")};
    // Addresses of the three members, so that the loop can store each caption label in its own
    // field.
    QLabel **captionLabels[3] = {&m_captionModel, &m_captionAddress, &m_captionPort};
    for (int row = 0; row < 3; ++row) {
        *captionLabels[row] = new QLabel(captions[row], m_center);
        grid->addWidget(*captionLabels[row], row, 0);
        // A value label repeats its caption until setExtendInformation replaces the text.
        m_values[row] = new QLabel(captions[row], m_center);
        m_values[row]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(m_values[row], row, 1);
    }
    m_centerLayout->addLayout(grid);
}

void CMyTableItem::setBaseImfomation(const QStringList &texts)
{
    // An empty list must stop here, since the title line below would otherwise read texts[1].
    if (texts.isEmpty())
        return;
    // With three cells and the texts "1" and "Hall", cells 0 and 1 change, cell 2 keeps its text
    // and the title becomes "Hall".
    for (int j = 0; j < m_headerLabels.size() && j < texts.size(); ++j)
        m_headerLabels[j]->setText(texts[j]);
    m_centerTitle->setText(texts.size() == 1 ? texts[0] : texts[1]);
}

void CMyTableItem::setExtendInformation(const QStringList &texts)
{
    for (int j = 0; j < 3 && j < texts.size(); ++j)
        if (m_values[j])
            m_values[j]->setText(texts[j]);
}

QStringList CMyTableItem::getInformations() const
{
    QStringList texts;
    for (const CMyHeaderLabel *cell : m_headerLabels)
        texts << cell->text();
    // The three labels are created together, so testing the first is enough. Four cells give seven
    // texts with the grid and four without it.
    if (m_values[0])
        for (const QLabel *value : m_values)
            texts << value->text();
    return texts;
}

void CMyTableItem::setHeaderLabels(int count)
{
    // Deleting the old cells also takes them out of the splitter, so the handle numbers used below
    // start again from 0.
    clear();
    // For four cells the loop disables handles 0, 1 and 2 and leaves handle 3, the one before the
    // last cell. A count of 0 leaves the row without cells.
    for (int i = 0; i < count; ++i) {
        auto *cell = new CMyHeaderLabel(QString(), m_header);
        cell->setObjectName(QStringLiteral("header"));
        cell->setStyleSheet(QStringLiteral("QFrame#header{padding:3px;}"));
        cell->installEventFilter(this);
        m_header->addWidget(cell);
        m_headerLabels.append(cell);
        // The handle left of the cell before this one is fixed: only the
        // handle before the last cell stays movable.
        if (i >= 1)
            m_header->handle(i - 1)->setEnabled(false);
    }
}

void CMyTableItem::clear()
{
    // The cells are deleted at once, not later, so this must not run while one of them is still
    // handling an event.
    qDeleteAll(m_headerLabels);
    m_headerLabels.clear();
}

void CMyTableItem::setExpanded(bool expanded)
{
    // The two views are switched as a pair, as in eventFilter, so that one is hidden when the
    // other shows.
    m_header->setVisible(!expanded);
    m_center->setVisible(expanded);
}

void CMyTableItem::setCloseBtnVisible(bool visible)
{
    m_closeButton->setVisible(visible);
}

void CMyTableItem::setSizes(QList<int> &sizes)
{
    m_header->setSizes(sizes);
}

void CMyTableItem::deleteSelf()
{
}

bool CMyTableItem::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Qt delivers the second press of a quick pair as a double click. Without it, rapid clicking
    // would lose every other toggle.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (press && watched == m_centerTitle) {
        m_header->show();
        m_center->hide();
    } else if (press && watched->objectName() == tr("header")) {
        m_header->hide();
        m_center->show();
    } else if (type == QEvent::MouseButtonRelease && watched == m_closeButton) {
        bool removed = false;
        emit released(m_key, removed);
        // The receiver has removed the row, so nothing of it is touched after this; the flag is a
        // local and outlives it.
        if (removed)
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CMyTableItem::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A row 300 wide puts the 15-pixel button at x 280, which leaves 5 pixels to its right.
    m_closeButton->move(width() - 20, 5);
}

void CMyTableItem::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The widget may have been hidden or moved to another parent in the meantime. Adding it again
    // brings it back under the centre pane, as the last entry.
    if (m_customWidget) {
        m_customWidget->setVisible(true);
        m_centerLayout->removeWidget(m_customWidget);
        m_centerLayout->addWidget(m_customWidget);
    }
}
