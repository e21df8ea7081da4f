/*
 * Holds the page's widgets and layouts as plain pointers, which setupUi creates and fills in; they
 * have no value before that call. The widgets belong to the page through Qt's parent links, so
 * this class deletes nothing, and the pointers dangle once the page is gone. Only pointers are
 * named here, so forward declarations do, and code that uses a widget includes that widget's own
 * header.
 */
#pragma once

class CMyTreeForChTour;
class CPictureButton;
class CTVWall;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QWidget;

// The widgets of the TV-wall page: a top bar, the wall beside the decoder
// channel panel (a stack: the channel's settings and sources, then the
// source editor), and the bottom bar with Save and Cancel.
class Ui_CTVWallPage
{
public:
    QGridLayout *gridLayout;
    QWidget *top;
    QHBoxLayout *horizontalLayout_2;
    CTVWall *m_TVWall;
    QWidget *bottom;
    QHBoxLayout *horizontalLayout;
    CPictureButton *m_saveBtn;
    CPictureButton *m_cancelBtn;
    // Index 0 is stackpage1 and index 1 is stackpage2, in the order setupUi adds them.
    QStackedWidget *rightStack;

    QWidget *stackpage1;
    QGridLayout *gridLayout_3;
    QLabel *m_lbtagetChannel;
    QLabel *m_lbEnable;
    CPictureButton *m_checkable;
    QLabel *m_lbDecodePolicy;
    QComboBox *m_cbDecodePolicy;
    QLabel *m_lbAVDecode;
    QComboBox *m_cbAVDecode;
    QLabel *m_lbLinkMode;
    QComboBox *m_cbLinkMode;
    QLabel *m_lbStayTime;
    QSpinBox *m_spStayTime;
    QLabel *m_lbChannelList;
    CMyTreeForChTour *m_treeChannelList;
    CPictureButton *m_applyBtn;
    CPictureButton *m_tourCancelBtn;
    QLabel *m_lbCfgNum;
    QLineEdit *m_leCfgNum;

    QWidget *stackpage2;
    QGridLayout *gridLayout_2;
    QLabel *m_lbRemotCfg;
    QLabel *m_lbCfgName;
    QLineEdit *m_leCfgName;
    QLabel *m_lbDevType;
    QComboBox *m_cbDevType;
    QLabel *m_lbRmDev;
    QComboBox *m_cbRmDev;
    QLabel *m_lbIP;
    QLineEdit *m_leIP;
    QLabel *m_lbPort;
    QLineEdit *m_lePort;
    QLabel *m_lbRmChannel;
    QComboBox *m_cbRmChannel;
    QLabel *m_lbStreamType;
    QComboBox *m_cbStreamType;
    QLabel *m_lbProtocol;
    QComboBox *m_cbProtocol;
    QLabel *m_lbPreset;
    QLineEdit *m_lePreset;
    // An on/off switch like m_checkable; setupUi makes both checkable.
    CPictureButton *m_presetEnable;
    QLabel *m_lbUserName;
    QLineEdit *m_leUserName;
    QLabel *m_lbPassword;
    QLineEdit *m_lePassword;
    CPictureButton *m_determineBtn;
    CPictureButton *m_remoteCancelBtn;

    // Needs a page without a layout, and must run before a field is read.
    void setupUi(QWidget *page);
};
