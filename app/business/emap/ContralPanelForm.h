#pragma once

class QSlider;
class QToolButton;
class QWidget;

// The control panel of an e-map view: four pan buttons, and a vertical zoom
// slider between "larger" and "smaller". The view sets it up on a plain
// widget and connects it.
class Ui_ContralPanel
{
public:
    QToolButton *up;
    QToolButton *down;
    QToolButton *left;
    QToolButton *right;
    QSlider *slider;
    QToolButton *smaller;
    QToolButton *larger;

    void setupUi(QWidget *ContralPanel);
    void retranslateUi(QWidget *ContralPanel);
};
