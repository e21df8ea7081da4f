#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

class QVBoxLayout;

namespace wdconf {

// Base of the library's framed dialogs: a frameless dialog with a 23-pixel
// title bar (title text, 21 x 21 close button) above a content area. A
// derived dialog adds the top widget of its form to contentLayout() and runs
// with exec(): 1 after OK, 0 after Cancel or the close button. A left press
// within the top 22 pixels drags the dialog. GUI thread.
class CTitleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget *parent = nullptr);
    ~CTitleDialog() override;

    void setTitle(const QString &title);
    QString title() const { return m_title.text(); }
    // The content area's layout: no margins, no spacing.
    QVBoxLayout *contentLayout() const { return m_bodyLayout; }

public slots:
    // Hides the dialog; a running exec() returns 0, as after Cancel.
    virtual void slot_Closewindow();

protected:
    // A derived dialog that handles moves itself calls the base's after its own.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressGlobalPos;
    QFrame m_titleBar;
    QLabel m_title;
    QToolButton m_closeBtn;
    QVBoxLayout *m_bodyLayout = nullptr;
};

} // namespace wdconf
