#pragma once

#include <QPixmap>
#include <QStringList>
#include <QToolButton>

// The skinned button of the program and of libConfigure: a tool button whose
// face is a picture, and whose text colour a colour, chosen by its state. It
// gets both lists from a skin (the program's CGlobalAppData::SetBtnPicState,
// the library's CGlobalConfData::SetBtnPicState) and afterwards changes only
// through setEnabled, setChecked and the mouse. GUI thread.
class CPictureButton : public QToolButton {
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

    explicit CPictureButton(QWidget *parent = nullptr);

    // The pictures of the states: 4 for a plain button, 8 when the button is
    // checkable now (whether checked pictures are used is settled here). Shows
    // the normal (or checked normal) picture.
    void setStatePictures(QStringList &pictures);
    // Text colours (style texts) of the states, in the pictures' order: four
    // (normal, hover, press, disable), the checked faces then taking the
    // press colour, or eight, one per state. They apply from the next
    // picture change.
    void setStateFonts(QStringList &fonts);
    // Shows one state's picture, scaled to the button; a state above 7 only
    // repaints. Ignored while fewer than 4 pictures are set.
    void setBackGround(ButtonState state);
    // Emits sig_enable(enabled), which the button answers with its enabled
    // or disabled picture, then enables or disables the button. Hides
    // QWidget::setEnabled: call it on a CPictureButton.
    void setEnabled(bool enabled);

signals:
    void sig_enable(bool enabled);

public slots:
    void on_clicked(bool checked);
    void on_Enabled(bool enabled);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool CheckedFace() const { return m_bCheckable && isChecked(); }
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }

    QStringList m_statePictures;
    QStringList m_stateFonts;
    QPixmap m_face; // the shown state's picture at the button's size
    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bCheckable = false;
    bool m_bFontsSet = false;
};
