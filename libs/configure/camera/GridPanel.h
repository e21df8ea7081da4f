#pragma once

#include <QFrame>
#include <QRect>
#include <QRegion>

#include <map>

namespace wdconf {

class CGridPanelItem;

// Adjusts or refuses a candidate rectangle: panel width and height, the
// rectangle (in and out), the item's id and the registered user value.
using GridFormatRectFunc = bool (*)(int panelWidth, int panelHeight, QRect *rect, int id, unsigned long user);

// A frame divided into equal cells on which the operator draws, moves and
// resizes up to four rectangles (CGridPanelItem, ids 0-3). Rectangles snap
// to the cells, keep a minimum size and may share at most one pixel row or
// column; the owner's format callback sees, and may change or refuse, every
// rectangle before it is placed. Refusals are silent. GUI thread.
class CGridPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CGridPanel(QWidget *parent = nullptr);

    // The cell size follows from the panel's size now; nothing recomputes it
    // later. A count below 1 leaves cells of 0, which draw nothing.
    void SetRowCol(int rows, int cols);
    int SetMaxSelRegion(int maxCount, bool region);
    void SetMinSelBlockWidth(int cols, int rows);
    void SetFormatRect(GridFormatRectFunc func, unsigned long user);

    bool GetSelItemID(int &id) const;
    // The lowest id of 0-3 no item uses; id is left alone when all are used.
    void GetCurrentID(int &id) const;
    // The bounding rectangles of the items' regions, in item-map order; the
    // array holds at least the maximum item count. The count written.
    int GetRect(QRect *rects, int unused) const;
    // The accepted rectangle of the item with that id.
    bool GetRectByID(int id, QRect &rect) const;
    CGridPanelItem *CreateItem(QRect rect, int id);
    void SetRect(QRect *rects, int count, int maxCount);
    // Id -1: the selected item; else every item with that id.
    void RefreshPanelItem(bool enabled, bool motion, int id);

    // Whether a candidate conflicts with a region: they overlap by two or
    // more pixels in both directions.
    static bool Conflicts(const QRect &candidate, const QRegion &region);
    // v less its remainder by the cell size (toward zero for negative v).
    static int SnapDown(int v, int cell);

    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    int Rows() const { return m_nRow; }
    int Cols() const { return m_nCol; }
    int MaxItems() const { return m_nMaxCount; }
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    CGridPanelItem *SelectedItem() const { return m_pSelItem; }
    CGridPanelItem *ItemByID(int id) const;
    QRect DrawingRect() const { return m_drawRect; }

signals:
    void sig_currentSelItemID(int id);

public slots:
    void Slot_ItemChangeGeometry(QWidget *item, QRect &rect);
    void Slot_ItemChangeGeometry(QWidget *item, QRect oldGeo, QRect current);
    void Slot_RemoveItem(CGridPanelItem *item);
    void Slot_ItemSelState(int state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool HasCells() const { return m_nCellWidth > 0 && m_nCellHeight > 0; }
    bool ConflictsWithOthers(const QRect &rect, const CGridPanelItem *except) const;
    bool Format(QRect &rect, int id) const;
    CGridPanelItem *FindItem(QWidget *widget) const;

    int m_nRow = 32;
    int m_nCol = 32;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    int m_nMaxCount = 4;
    bool m_bRegion = false;
    int m_nMinCols = 2;
    int m_nMinRows = 2;
    std::map<CGridPanelItem *, QRegion> m_items;
    QRect m_drawRect;
    GridFormatRectFunc m_formatFunc = nullptr;
    unsigned long m_formatUser = 0;
    CGridPanelItem *m_pSelItem = nullptr;
};

} // namespace wdconf
