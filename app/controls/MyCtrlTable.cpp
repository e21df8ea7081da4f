/*
 * Shows keyed rows under a splitter that serves as the header, and keeps the rows' columns in line
 * with it. Header movements arrive through two signals, are narrowed at both ends and go out as
 * splitterMoved, to which each added row is connected. Captions have to be set before rows are
 * added, since a row receives the caption count and the current widths on entry. A row leaves
 * through remove(), usually asked for by its own released signal, or through clear().
 */
#include "MyCtrlTable.h"

#include "GlobalAppData.h"
#include "MyTableItem.h"
#include "Splitter.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CMyCtrlTable::CMyCtrlTable(QWidget *parent)
    : QFrame(parent)
    , m_owner(parent)
{
    const CGlobalAppData *data = CGlobalAppData::Instance();
    // Only the default type goes without the skin's background, for the frame here and for the
    // centre widget below.
    const bool plain = data->GetOEMType() == CGlobalAppData::OEM_DEFAULT;
    setObjectName(QStringLiteral("table"));
    if (plain)
        setStyleSheet(QStringLiteral("QFrame#table{border:1px solid #B0B0B0; border-radius:4px;}"));
    else
        setStyleSheet(QStringLiteral("QFrame#table{border:1px solid #B0B0B0; border-radius:4px;%1}")
                          .arg(data->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"),
                                                     CAppSkin::kOemStyleFile)));
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_header = new CSplitter(this);
    m_header->setMinimumHeight(20);
    m_header->setMaximumHeight(20);
    m_header->setHandleWidth(1);
    m_header->setStyleSheet(
        data->GetUIStyleSheet(QStringLiteral("/MultiView/ListHead_Split"), CAppSkin::kOemStyleFile));
    // Two sources feed the same update: the splitter's standard signal carries a position and an
    // index, while CSplitter's own signal carries the sizes.
    connect(m_header, qOverload<int, int>(&QSplitter::splitterMoved), this,
            qOverload<int, int>(&CMyCtrlTable::moveSplitter));
    connect(m_header, qOverload<QList<int> &>(&CSplitter::splitterMoved), this,
            qOverload<QList<int> &>(&CMyCtrlTable::moveSplitter));

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);
    m_mainLayout->setSpacing(1);
    m_mainLayout->addWidget(m_header);
    m_scrollArea = new QScrollArea(this);
    m_center = new QWidget;
    m_center->setObjectName(QStringLiteral("center"));
    if (plain)
        m_center->setStyleSheet(QStringLiteral("QWidget#center{border:0px;background:rgba(255,255,255,0);}"));
    m_rowsLayout = new QVBoxLayout(m_center);
    m_rowsLayout->setContentsMargins(3, 3, 3, 3);
    m_rowsLayout->setSpacing(3);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    // The scroll area takes ownership of the centre widget, which was created without a parent.
    m_scrollArea->setWidget(m_center);
    m_scrollArea->setWidgetResizable(true);
    m_mainLayout->addWidget(m_scrollArea);
}

void CMyCtrlTable::setHeaderLabels(const QStringList &captions)
{
    for (const QString &caption : captions) {
        auto *label = new QLabel(caption, m_header);
        label->setStyleSheet(QStringLiteral("QLabel{padding:3px;}"));
        m_header->addWidget(label);
        m_headerLabels.append(label);
    }
}

// Sizes 100, 80, 60 become 97, 80, 57; a list with fewer than two entries stays as it is.
void CMyCtrlTable::Narrow(QList<int> &sizes)
{
    if (sizes.size() < 2)
        return;
    sizes.first() -= 3;
    sizes.last() -= 3;
}

int CMyCtrlTable::addItem(CMyTableItem *row)
{
    const int key = m_nextKey++;
    row->setKey(key);
    row->setHeaderLabels(static_cast<int>(m_headerLabels.size()));
    QList<int> sizes = m_header->sizes();
    Narrow(sizes);
    // The row needs the widths now, because splitterMoved reaches it only at the next header
    // change or show.
    row->setSizes(sizes);
    m_items.insert(key, row);
    m_rowsLayout->addWidget(row);
    connect(this, &CMyCtrlTable::splitterMoved, row, &CMyTableItem::setSizes);
    // remove() is virtual, so a subclass's override receives the request too.
    connect(row, &CMyTableItem::released, this, &CMyCtrlTable::remove);
    return key;
}

void CMyCtrlTable::setItemVisible(int key, bool visible)
{
    if (CMyTableItem *row = m_items.value(key))
        row->setVisible(visible);
}

void CMyCtrlTable::setExpandedAll(bool expanded)
{
    for (CMyTableItem *row : std::as_const(m_items))
        row->setExpanded(expanded);
}

void CMyCtrlTable::clear()
{
    for (CMyTableItem *row : std::as_const(m_items)) {
        m_rowsLayout->removeWidget(row);
        // Deletion waits for the event loop, so the row is hidden to vanish at once.
        row->hide();
        row->deleteLater();
    }
    m_items.clear();
    m_nextKey = 0;
}

QStringList CMyCtrlTable::mimeTypes() const
{
    return {QStringLiteral("application/x-qabstractitemmodeldatalist")};
}

void CMyCtrlTable::EmitHeaderSizes()
{
    QList<int> sizes = m_header->sizes();
    if (sizes.size() < 2)
        return;
    Narrow(sizes);
    emit splitterMoved(sizes);
}

// The list is passed by reference and narrowed in place, so the caller's copy changes as well.
void CMyCtrlTable::moveSplitter(QList<int> &sizes)
{
    if (sizes.size() < 2)
        return;
    Narrow(sizes);
    emit splitterMoved(sizes);
}

// The position and index are not needed, as the sizes are read afresh from the header.
void CMyCtrlTable::moveSplitter(int, int)
{
    EmitHeaderSizes();
}

bool CMyCtrlTable::remove(int key, bool &removed)
{
    if (key < 0 || key > m_nextKey) {
        removed = false;
        return false;
    }
    removed = true;
    if (CMyTableItem *row = m_items.take(key)) {
        // The row may be delivering the release on its own close button.
        m_rowsLayout->removeWidget(row);
        row->hide();
        // Cut in both directions: the row gets no more width updates while it waits for deletion,
        // and it cannot ask for its removal again.
        disconnect(this, nullptr, row, nullptr);
        disconnect(row, nullptr, this, nullptr);
        row->deleteLater();
    }
    return true;
}

// Rows added earlier took the widths the header had at that time; showing the table sends them the
// current ones.
void CMyCtrlTable::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    EmitHeaderSizes();
}
