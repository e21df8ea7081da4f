#pragma once

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The widgets of the map source dialog: the picture's path with a browse
// button, its name and description, OK and Cancel.
class Ui_CEditMapSources
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QLineEdit *filepath;
    QPushButton *browse;
    QLabel *label_2;
    QLineEdit *mapName;
    QLabel *label_3;
    QTextEdit *description;
    QPushButton *ok;
    QPushButton *cancel;

    void setupUi(QDialog *CEditMapSources);
    void retranslateUi(QDialog *CEditMapSources);
};
