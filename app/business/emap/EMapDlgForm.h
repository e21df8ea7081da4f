#pragma once

class CPictureButton;
class CTopMoveWiget;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QTreeWidget;
class QWidget;

// The widgets of the e-map window: a title bar (logo, drag bar with the
// three window buttons), the map tree on the left, the map area on the right
// and a status bar.
class Ui_CEMapDlg
{
public:
    QGridLayout *gridLayout_2;
    QWidget *topWiget;
    QGridLayout *gridLayout;
    QHBoxLayout *horizontalLayout_7;
    CTopMoveWiget *TextLogoWidget;
    CTopMoveWiget *m_topWidget;
    QWidget *sysButton;
    QHBoxLayout *m_sysbtnLayout;
    CPictureButton *Minibtn;
    CPictureButton *maxBtn;
    CPictureButton *closeBtn;
    QWidget *tabWidget_2;
    QHBoxLayout *horizontalLayout_12;
    QTreeWidget *m_structureTree;
    QWidget *m_mapWidget;
    QHBoxLayout *m_mapLayout;
    QWidget *statusBar;

    void setupUi(QDialog *CEMapDlg);
    void retranslateUi(QDialog *CEMapDlg);
};
