#pragma once

#include "SkinButton.h"

#include <QString>

// libViewPane's picture button: the skin's state pictures, and optionally a
// text colour per state (by state modulo 4), shown either as the palette's
// background brush, scaled to the button, or as a background-image style
// sheet. A press shows the pressed picture at once, and a toggle the pressed
// picture of the new checked state. GUI thread.
class CVideoPicButton : public wdkit::CSkinButton {
    Q_OBJECT
public:
    explicit CVideoPicButton(QWidget *parent = nullptr);

    // Takes the pictures of group in the INI file fileName of the buttons
    // folder: "Normal", "Hover", "Click", "Disable", and for a button that is
    // checkable now also "CheckNormal" … "CheckDisable"; and, when the group
    // has "FontNormal", the text colours "FontNormal" … "FontDisable".
    // styleSheetMode picks how pictures are shown; the third argument has no
    // effect. Make the button checkable first if it is to show checked states.
    void SetBtnPicState(const QString &group, bool styleSheetMode, bool, const QString &fileName);
    // Shows a state's picture and text colour; nothing while fewer than 4
    // pictures are set or for a state the list does not hold.
    void setBackGround(ButtonState state) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

protected slots:
    void on_clicked(bool checked) override;

private:
    QString m_buttonsPath;
    bool m_styleSheetMode = false;
};
