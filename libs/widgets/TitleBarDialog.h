#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QPoint>
#include <QString>
#include <QToolButton>

class QMouseEvent;
class QVBoxLayout;

namespace wdkit {

// What a family of title-bar dialogs takes from its own skin, and how it is
// moved. The program's dialogs and libConfigure's differ only in these.
struct TitleDialogLook {
    // Qt::Window (a window of its own) or Qt::Dialog; frameless either way.
    Qt::WindowType windowType = Qt::Window;
    // Style sheets of the dialog (object name "CTitleDialog") and of its
    // title bar ("titlebar").
    QString dialogSheet;
    QString titleBarSheet;
    // Around the title and the close button inside the title bar.
    QMargins titleMargins;
    QString closeIcon;
    // true: the body is a frame "background" styled by bodySheet, and the
    // dialog's layout keeps to the top at the height its content asks.
    // false: the body is a plain widget "confDialogContent" that fills the
    // dialog below the title bar.
    bool framedBody = true;
    QString bodySheet;
    // A left press above this row (local y) starts a drag.
    int dragBand = 0;
    // true: every mouse press, move and release goes on to QDialog's
    // handlers once the drag has seen it; false: only a left release does.
    bool mouseGoesOn = false;
};

// Moves a window with the mouse: a left press in the band starts, every move
// follows the mouse, the left release ends.
struct WindowDrag {
    bool dragging = false;
    QPoint pressPos;
    QPoint pressGlobalPos;

    void Press(const QWidget &window, const QMouseEvent &event, int band);
    void Move(QWidget &window, const QMouseEvent &event) const;
    void Release(const QMouseEvent &event);
};

// The parts of a title-bar dialog's frame.
struct TitleDialogFrame {
    QFrame *titleBar = nullptr;
    QLabel *title = nullptr;
    QToolButton *closeButton = nullptr;
    // The body's layout (no margins, no spacing): the dialog's content goes here.
    QVBoxLayout *bodyLayout = nullptr;
};

// Gives dialog (which has no layout yet) the frame of a title-bar dialog: a
// 23-pixel title bar ("titlebar") with the title on the left and a 21 x 21
// close button ("titleCloseBtn") on the right, above the body. The close
// button is not connected.
TitleDialogFrame BuildTitleDialogFrame(QDialog &dialog, const TitleDialogLook &look);

// Base of the framed dialogs of the program and of libConfigure: a frameless
// dialog with its own title bar (title text and close button) above a body,
// dragged by a left press near its top. The look comes from the derived
// class, which reads its own skin. GUI thread.
class CTitleBarDialog : public QDialog
{
    Q_OBJECT
public:
    ~CTitleBarDialog() override;

    void setTitle(const QString &title);
    QString title() const;
    void ShowCloseBtn(bool show);

public slots:
    // The close button: hides the dialog, so that a running exec() ends with
    // the result the dialog holds.
    virtual void slot_Closewindow();

protected:
    CTitleBarDialog(QWidget *parent, const TitleDialogLook &look);

    // Derived dialogs add their content here.
    QVBoxLayout *bodyLayout() const { return m_frame.bodyLayout; }

    // A derived dialog that handles the mouse itself calls these after its own.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TitleDialogFrame m_frame;
    WindowDrag m_drag;
    int m_dragBand;
    bool m_mouseGoesOn;
};

} // namespace wdkit
