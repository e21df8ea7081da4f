#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class CPictureButton;
class QLabel;
class Ui_CWindowBar;

// The top bar of the program's frameless windows, which the main window, the
// playback window and the e-map window wear alike: the logo, the drag bar
// beside it ("m_topWidget") and the window buttons ("sysButton": minimise,
// maximise, close) held at the drag bar's right end. Dragging either moves
// the window. The bar minimises and maximises the window it sits in and
// holds the geometry a restore gives back; closing is the window's own. Its
// buttons report through the signals below. GUI thread.
class CWindowBar : public QWidget
{
    Q_OBJECT
public:
    enum class Button { Minimise, Maximise };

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

    // The logo's least size, and a filter of its events (the main window's
    // click on the logo); IsLogo tells the filter which object is the logo.
    void SetLogoMinimumSize(const QSize &size);
    void FilterLogoEvents(QObject *filter);
    bool IsLogo(const QObject *object) const;
    // Where the window buttons sit on the drag bar until the skin sizes them.
    void SetButtonAreaGeometry(const QRect &geometry);

    void SetButtonEnabled(Button button, bool enabled);
    bool IsButtonChecked(Button button) const;
    // Checks or unchecks the button and shows its picture for that state.
    void SetButtonChecked(Button button, bool checked);

    // Maximise: the window takes the available area of the primary screen,
    // its geometry until then held; restore: it takes the held geometry back.
    void Maximise(bool maximise);
    void Minimise();
    // The geometry a restore gives back until the next maximise.
    void SetNormalGeometry(const QRect &geometry) { m_normalGeometry = geometry; }
    QRect NormalGeometry() const { return m_normalGeometry; }

signals:
    void sig_minimise();
    void sig_maximise(bool checked);
    void sig_close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CPictureButton *ButtonOf(Button button) const;

    std::unique_ptr<Ui_CWindowBar> m_ui;
    CPictureButton *m_menu = nullptr;
    QRect m_normalGeometry;
};
