#pragma once

#include "ui_WindowBar.h"

#include <QString>
#include <QWidget>

class CPictureButton;
class QLabel;

// The top bar of the program's frameless windows, which the main window, the
// playback window and the e-map window wear alike: the logo, the drag bar
// beside it ("m_topWidget") and the window buttons ("sysButton": minimise,
// maximise, close) held at the drag bar's right end. Dragging either moves
// the window. GUI thread.
class CWindowBar : public QWidget
{
    Q_OBJECT
public:
    explicit CWindowBar(QWidget *parent = nullptr);
    ~CWindowBar() override;

    // The main window's key menu button, "m_KeyMenu", first of the window
    // buttons and the window's first Tab stop; with it the buttons share their
    // area instead of keeping to its right end. Other windows leave it hidden.
    CPictureButton *AddMenuButton();
    CPictureButton *MenuButton() const { return m_menu; }
    // From the skin: the logo drawn once at its own size, and beside it, at
    // the start of the drag bar, the window's title in the skin's text colour
    // on the bar's picture; the drag bar takes the logo's height. Returns the
    // title label, "TitleTextLabel".
    QLabel *ShowTitle(const QString &title);
    // The window buttons' pictures, sizes and spacing from the skin.
    void DressButtons();

    const Ui_CWindowBar &Form() const { return m_ui; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui_CWindowBar m_ui;
    CPictureButton *m_menu = nullptr;
};
