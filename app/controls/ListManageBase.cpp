/*
 * Keeps a floating button below the rows of a list and appends a row when it is clicked. The base
 * list knows nothing of the button, so adding a row by text, the itemRemoved signal, ClearAll()
 * and a resize each place it again. A resize also works out how many rows fit, and that number
 * decides whether the button follows the last row or stays near the bottom edge.
 */
#include "ListManageBase.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyListItem.h"
#include "PushButton.h"

namespace {

const int kRowStep = 27;     // pixels the add button moves per row
const int kBottomGap = 30;   // the add button stays this far above the bottom
const int kRowsDivisor = 26; // viewport pixels per row when counting the rows that fit

} // namespace

CListManageBase::CListManageBase(QWidget *parent)
    : CMyCtrlList(parent)
    , m_addButton(new CPushButton(this))
{
    const CGlobalAppData *data = CGlobalAppData::Instance();
    setObjectName(QStringLiteral("listmanage"));
    setStyleSheet(QStringLiteral("QWidget#listmanage{border:-5px solid #cccccc;%1}")
                      .arg(data->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"),
                                                 CAppSkin::kOemStyleFile)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_addButton->setFocusPolicy(Qt::NoFocus);
    // Both are filled in by the style sheet call; the button gets a fixed size only when both come
    // back positive.
    int width = 0;
    int height = 0;
    m_addButton->setStyleSheet(data->GetBtnPicStyleSheet(QStringLiteral("Bus_addTourItem"), width, height, false,
                                                         false, CAppSkin::kPictureFile));
    if (width > 0 && height > 0)
        m_addButton->setFixedSize(width, height);
    m_addButtonWidth = width;
    m_addButton->raise();
    connect(m_addButton, &CPushButton::clicked, this, &CListManageBase::newItem);
    connect(this, &CMyCtrlList::itemRemoved, this, &CListManageBase::listItemRemoved);
}

CMyListItem *CListManageBase::addItem(const QString &text)
{
    CMyListItem *row = CMyCtrlList::addItem(text);
    // In a list 300 pixels high the limit is 270: a button at 216 moves to 243, then to 270, and
    // stays there.
    m_addButton->move(m_addButton->x(), qMin(m_addButton->y() + kRowStep, height() - kBottomGap));
    return row;
}

// itemCreated goes out while the list still lacks the row; the selection signals follow once it is
// in.
void CListManageBase::newItem()
{
    emit itemCreated();
    CMyListItem *row = addItem(Tr("List.new Item"));
    setCurrentItem(row, true);
}

void CListManageBase::ClearAll()
{
    clear();
    // clear() does not emit itemRemoved, so the button has to be moved back here.
    m_addButton->move(m_addButtonX, 0);
}

void CListManageBase::setAddButtonText(const QString &text)
{
    m_addButton->setText(text);
}

void CListManageBase::listItemRemoved(int)
{
    // itemRemoved arrives after the row has left the list, so count() is already the lower number:
    // with 3 rows left the button goes to 81.
    if (count() < m_maxRows)
        m_addButton->move(m_addButton->x(), count() * kRowStep);
}

void CListManageBase::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A viewport 260 pixels high gives 260 / 26 - 1 = 9.
    m_maxRows = maximumViewportSize().height() / kRowsDivisor - 1;
    // Centred once, while the position is still 0: width 200 and a button of 80 give 60, which
    // later resizes keep.
    if (m_addButtonX == 0)
        m_addButtonX = (width() - m_addButtonWidth) / 2;
    int y = height() - kBottomGap;
    if (count() < m_maxRows) {
        // The last row's y is used here; a row that lies above the visible origin could give a
        // negative result, so it is raised to 0.
        y = count() > 0 ? item(count() - 1)->y() + kRowStep : 0;
        if (y < 0)
            y = 0;
    }
    m_addButton->move(m_addButtonX, y);
}
