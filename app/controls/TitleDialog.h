#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

class QVBoxLayout;

// Base of the framed dialogs: a frameless top-level dialog with its own
// 23-pixel title bar (title text and close button) above a body frame, styled
// from the skin. A left press near the top edge drags the dialog.
//
// Derived dialogs add their content to bodyLayout().
class CTitleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget *parent = nullptr);
    ~CTitleDialog() override;

    void setTitle(const QString &title);
    void ShowCloseBtn(bool show);

public slots:
    // Hides the dialog; a dialog in exec() ends with the result it holds
    // (Rejected unless something set another).
    virtual void slot_Closewindow();

protected:
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressGlobalPos;
    QFrame m_titleBar;
    QLabel m_title;
    QToolButton m_closeBtn;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
