#pragma once

#include <QPixmap>
#include <QStringList>
#include <QToolButton>

namespace wdkit {

// A tool button that shows a skin picture, and a text colour, per state:
// normal, mouse over, pressed, disabled, and the same four checked. It keeps
// the state's lists and follows the mouse, the checked state and the enabled
// state; how a state is shown, and which state a toggle shows, is the
// derived button's (the program's and libConfigure's CPictureButton,
// libViewPane's CVideoPicButton). GUI thread.
class CSkinButton : public QToolButton {
    Q_OBJECT
public:
    // Index into the picture list. Any int is a value of the type: one
    // outside the list is refused where it is used.
    enum ButtonState : int {
        State_Normal = 0,
        State_Hover = 1,
        State_Click = 2,
        State_Disable = 3,
        State_CheckNormal = 4,
        State_CheckHover = 5,
        State_CheckClick = 6,
        State_CheckDisable = 7,
    };

    // The pictures of the states: 4 for a plain button, 8 when the button is
    // checkable now (whether checked pictures are used is settled here). Shows
    // the normal (or checked normal) picture.
    void setStatePictures(const QStringList &pictures);
    // Text colours (style texts) of the states; they apply from the next
    // picture change.
    void setStateFonts(const QStringList &fonts);
    // Shows one state's picture and text colour.
    virtual void setBackGround(ButtonState state) = 0;
    // Emits sig_enable(enabled), which the button answers with its enabled
    // or disabled picture, then enables or disables the button. Hides
    // QWidget::setEnabled: call it on the button's own class.
    void setEnabled(bool enabled);

signals:
    void sig_enable(bool enabled);

public slots:
    // A checkable button's toggled(): the picture of the new checked state.
    virtual void on_clicked(bool checked) = 0;
    void on_Enabled(bool enabled);

protected:
    explicit CSkinButton(QWidget *parent);

    // State_CheckNormal while the checked pictures are in use and the button
    // is checked, else State_Normal: what the other states are counted from.
    ButtonState Base() const { return CheckedFace() ? State_CheckNormal : State_Normal; }
    bool CheckedFace() const { return m_bCheckable && isChecked(); }
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    // The picture of state scaled to the button, put behind the button as
    // its palette's background; null (and the palette untouched) when the
    // state has no picture that loads.
    QPixmap PutFace(int state);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QStringList m_statePictures;
    QStringList m_stateFonts;
    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bCheckable = false;
    bool m_bFontsSet = false;
};

} // namespace wdkit
