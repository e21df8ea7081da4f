#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

#include <vector>

class CGridPanelItem;

// The TV-wall drawing surface: a 20-pixel grid on which the operator draws,
// moves, resizes and removes monitors (CGridPanelItem) that snap to the grid
// and never overlap. The owner given at construction receives the monitors'
// decoder and screen-count signals.
class CGridPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kCell = 20;

    struct Region
    {
        CGridPanelItem *item;
        QRect rect; // the monitor's last accepted geometry
    };

    explicit CGridPanel(QWidget *owner = nullptr);

    QWidget *owner() const { return m_owner; }
    bool editMode() const { return m_editMode; }

    // The rectangle the next createItem uses (the monitor being drawn).
    QRect pendingRect() const { return m_pending; }
    void setPendingRect(const QRect &rect) { m_pending = rect; }
    // A monitor at the pending rectangle, or null when it would overlap a
    // monitor or the wall holds the most monitors a wall may (said to the
    // operator when drawn); drawn (true) it must also span at least 4 x 4
    // cells.
    CGridPanelItem *createItem(bool drawn);

    // The monitors in creation order with their regions.
    const std::vector<Region> &regions() const { return m_regions; }
    // Whether a rectangle overlaps a monitor other than except by more than
    // a one-pixel line.
    bool overlaps(const QRect &rect, const QWidget *except) const;

    void changeEditMode(bool edit);

public slots:
    // Forgets the monitor and deletes it later.
    void removeItem(CGridPanelItem *item);
    void changeScreenNum(unsigned long decoderId, int count);
    void setShowMessage(const QString &text, int decoderId, int screen);
    void itemChangeGeometry(QWidget *item, QRect &requested);
    void itemChangeGeometry(QWidget *item, QRect oldGeo, QRect current);

signals:
    void channelFocused(int decoderId, int screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Region *FindRegion(const QWidget *item);

    QWidget *const m_owner;
    bool m_editMode = true;
    bool m_drawing = false;
    QRect m_pending;
    QPoint m_spanStart;
    QPoint m_spanEnd;
    std::vector<Region> m_regions;
};
