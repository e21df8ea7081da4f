#pragma once

#include <QStringList>
#include <QToolButton>

// A tool button drawn from skin pictures: one picture per state (normal,
// mouse over, pressed, disabled, and the same four checked), and optionally
// one text colour per state, switched as the mouse enters, leaves, presses
// and releases, as the button is checked and as it is enabled. Pictures come
// either as the palette's background brush, scaled to the button, or as a
// background-image style sheet. GUI thread.
class CVideoPicButton : public QToolButton {
    Q_OBJECT
public:
    // Index into the state pictures; text colours by state modulo 4.
    enum ButtonState {
        State_Normal = 0,
        State_Hover = 1,
        State_Click = 2,
        State_Disable = 3,
        State_CheckNormal = 4,
        State_CheckHover = 5,
        State_CheckClick = 6,
        State_CheckDisable = 7,
    };

    explicit CVideoPicButton(QWidget *parent = nullptr);

    // Takes the pictures of group in the INI file fileName of the buttons
    // folder: "Normal", "Hover", "Click", "Disable", and for a button that is
    // checkable now also "CheckNormal" … "CheckDisable"; and, when the group
    // has "FontNormal", the text colours "FontNormal" … "FontDisable".
    // styleSheetMode picks how pictures are shown; the third argument has no
    // effect. Make the button checkable first if it is to show checked states.
    void SetBtnPicState(const QString &group, bool styleSheetMode, bool, const QString &fileName);
    // Replaces the state pictures and shows the normal (or checked normal)
    // one; a checkable button then follows its checked state.
    void setStatePictures(const QStringList &pictures);
    // Replaces the text colours (style-sheet colour values).
    void setStateFonts(const QStringList &fonts);
    // Shows a state's picture and text colour; nothing while fewer than 4
    // pictures are set or for a state the list does not hold.
    void setBackGround(ButtonState state);
    // Shows the normal or disabled picture, then enables or disables the
    // button. Hides QWidget::setEnabled: call it on a CVideoPicButton.
    void setEnabled(bool enabled);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void on_clicked(bool checked);

private:
    // State_CheckNormal while checkable and checked, else State_Normal.
    int Base() const;
    void Show(int state);

    QStringList m_statePictures;
    QStringList m_stateFonts;
    QString m_buttonsPath;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_checkable = false;
    bool m_hasFonts = false;
    bool m_styleSheetMode = false;
};
