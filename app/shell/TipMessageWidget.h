#pragma once

#include "controls/TitleDialog.h"

#include <QRect>
#include <QTimer>

#include <memory>

class Ui_CTipMessageWidget;

// The small notice that rises at the bottom right of the screen, stays about
// six seconds (longer while the pointer rests on it) and closes itself,
// destroyed on close. Its text is shown like a link: selecting any part of it
// opens the folder named by the text up to its last "/" on the desktop.
// GUI thread.
class CTipMessageWidget : public CTitleDialog
{
    Q_OBJECT
public:
    // Starts the 100 ms ticks at once; the owner sets the text, moves the
    // pop-up to the bottom-right corner of the available area and shows it.
    explicit CTipMessageWidget(QWidget *parent = nullptr);
    ~CTipMessageWidget() override;

    // Shows message underlined in blue.
    void SetMessage(const QString &message);

signals:
    void sig_TipMessageClose();

public slots:
    // One tick: ticks 1 to 20 raise the pop-up by a twentieth of its height
    // each; from tick 61 on it closes unless the pointer is over it.
    void slot_TimerOut();
    // Hides and closes the pop-up with 0.
    void slot_Closewindow() override;
    // Opens the folder of the text on the desktop, then closes with 0. A
    // folder the desktop does not open is told in a box over the owner, once
    // the notice is gone.
    void slot_OpenUrl();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui_CTipMessageWidget> m_ui;
    QTimer m_timer;
    QRect m_available; // the default screen's available area
    QRect m_geometry;  // own geometry, from the last resize
    int m_tick = 1;
    bool m_bHovered = false;
};
