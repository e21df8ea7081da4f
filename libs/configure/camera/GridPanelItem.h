#pragma once

#include "FormResizer.h"

#include <QPoint>
#include <QRect>

class QFrame;

namespace wdconf {

// One rectangle of the region grid: a resize frame with an id (0-3) and two
// flags, enabled and motion, shown as its colour. It never moves itself: a
// drag asks the panel through sig_needMoveTo, and a finished resize is
// reported through sig_ItemSizeChanged for the panel to snap or undo.
class CGridPanelItem : public wdkit::FormResizer
{
    Q_OBJECT
public:
    CGridPanelItem(QWidget *parent, int minWidth, int minHeight, int id);

    void SetupUI();
    // Stores the values only; the inner frame keeps the size it was given.
    void SetFrameMinInfo(int minWidth, int minHeight);
    // 0 hides the handles, 1 and 2 show them; reported by sig_selectionState.
    void SetSelectionState(int state);
    void SetItemInfo(bool enabled, bool motion);

    int ID() const { return m_nID; }
    bool IsEnabled() const { return m_bEnable; }
    bool IsMotion() const { return m_bMotion; }
    bool IsDragging() const { return m_bDrag; }
    QFrame *InnerFrame() const { return m_frame; }

signals:
    void sig_needMoveTo(QWidget *item, QRect &rect);
    void sig_ItemSizeChanged(QWidget *item, QRect oldGeo, QRect current);
    void sig_ItemRemoved(CGridPanelItem *item);
    void sig_selectionState(int state);

public slots:
    void slot_ItemSizeChanged(QRect oldGeo, QRect newGeo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The pointer in the panel's coordinates.
    QPoint PanelPoint(const QMouseEvent *event) const;

    const int m_nID;
    int m_nMinWidth;
    int m_nMinHeight;
    QFrame *m_frame = nullptr;
    bool m_bEnable = false;
    bool m_bMotion = false;
    bool m_bDrag = false;
    QPoint m_dragItemPos;
    QPoint m_dragPressPos;
};

} // namespace wdconf
