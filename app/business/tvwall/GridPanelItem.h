#pragma once

#include "FormResizer.h"

#include <QPoint>
#include <QRect>

#include <array>

class CMyLabel;
class QFrame;
class QMimeData;
class QToolButton;

// One monitor of the TV wall: a resizable frame with a title bar (name,
// one/four-screen toggle, close) over four screens. A decoder dropped from
// a device tree of this process is bound to it.
class CGridPanelItem : public wdkit::FormResizer
{
    Q_OBJECT
public:
    explicit CGridPanelItem(QWidget *parent = nullptr);

    // Binds a decoder without question or signal; an unknown id or 0 binds
    // none.
    void setcurrentDevID(int devId);
    unsigned long decoderId() const { return m_decoderId; }
    int screenNum() const { return m_screenNum; }
    QString title() const;

    // 4: four screens, toggle on; 1: one screen, toggle off; anything else
    // (an offline decoder): one screen, toggle disabled. Sends nothing.
    void setScreenNum(int count);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Text of screen 0-3; other indexes are ignored.
    void setShowMessage(const QString &text, int screen);
    // Marks screen 0-3 as the wall's chosen screen; any other index marks
    // none.
    void selectScreen(int screen);

    CMyLabel *screen(int index) const { return m_screens[index]; }
    QToolButton *splitButton() const { return m_splitBtn; }
    QToolButton *closeButton() const { return m_closeBtn; }

    // What the drag and drop events do with their data and source: only
    // decoders dragged from a widget of this process are taken.
    bool canTakeDrag(const QMimeData *data, const QObject *source) const;
    bool takeDrop(const QMimeData *data, const QObject *source);

public slots:
    void changeScreenNum(bool four, bool notify);
    void changeScreenNum(bool four) { changeScreenNum(four, true); }
    void deleteSelfClicked();
    void itemSizeChanged(const QRect &oldGeo, const QRect &newGeo);

signals:
    void needMoveTo(QWidget *item, QRect &requested);
    void itemSizeChanged(QWidget *item, const QRect &oldGeo, const QRect &current);
    void itemRemoved(CGridPanelItem *item);
    void channelFocused(int decoderId, int screen);
    void decoderSeted(unsigned long newId, unsigned long oldId, CGridPanelItem *item);
    void screenNumChanged(unsigned long decoderId, int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool DecoderHeldByWall(unsigned long decoderId) const;

    unsigned long m_decoderId = 0;
    int m_screenNum = 1;
    bool m_editable = true;
    bool m_dragging = false;
    QPoint m_pressCorner;
    QPoint m_pressMouse;

    QFrame *m_form;
    CMyLabel *m_title;
    QToolButton *m_splitBtn;
    QToolButton *m_closeBtn;
    std::array<CMyLabel *, 4> m_screens{};
};
