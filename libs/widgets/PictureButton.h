#pragma once

#include "SkinButton.h"

#include <QPixmap>

// The skinned button of the program and of libConfigure: a tool button whose
// face is a picture, and whose text colour a colour, chosen by its state. It
// gets both lists from a skin (the program's CGlobalAppData::SetBtnPicState,
// the library's CGlobalConfData::SetBtnPicState) and afterwards changes only
// through setEnabled, setChecked and the mouse. Pressing alone keeps the
// picture; a toggle shows the new checked state's picture for the pressed
// and hover flags. GUI thread.
// The one kit class outside namespace wdkit: style sheets select it by type
// ("CPictureButton{...}"), and a type selector matches the Qt class name,
// namespace included.
class CPictureButton : public wdkit::CSkinButton {
    Q_OBJECT
public:
    explicit CPictureButton(QWidget *parent = nullptr);

    // Shows one state's picture, scaled to the button, and text colour: of
    // four colours (normal, hover, press, disable) the checked faces take the
    // press colour; of eight, each state its own. A state above 7 only
    // repaints. Ignored while fewer than 4 pictures are set.
    void setBackGround(ButtonState state) override;

public slots:
    void on_clicked(bool checked) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_face; // the shown state's picture at the button's size
};
