#pragma once

class CListWidgetWithDrag;
class CMyFilterTreeView;
class CPictureButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The widgets of the e-map editor page: the map area (a title with the map's
// name above the view the page adds), the device tree beside it, the
// map-source list with its title and add button, and the bottom bar.
class Ui_CEMapEditPage
{
public:
    QGridLayout *gridLayout;
    QWidget *widget;
    QVBoxLayout *mapviewLayout;
    QWidget *title;
    QHBoxLayout *horizontalLayout_4;
    QLabel *label_3;
    QLineEdit *m_leMapName;
    QLabel *label_4;
    QWidget *mid;
    QHBoxLayout *horizontalLayout;
    QLabel *label;
    QLabel *label_2;
    CPictureButton *newMapSource;
    CListWidgetWithDrag *mapSourceList;
    QWidget *bottom;
    QHBoxLayout *horizontalLayout_3;
    CPictureButton *saveBtn;
    CPictureButton *clearBtn;
    CPictureButton *backBtn;
    CPictureButton *cancelBtn;
    CMyFilterTreeView *m_deviceTreeView;

    void setupUi(QWidget *CEMapEditPage);
    void retranslateUi(QWidget *CEMapEditPage);
};
