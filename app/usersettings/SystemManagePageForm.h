/*
 * Gives the settings page named access to its widgets through public pointers. They start as null
 * and the widget pointers are assigned in setupUi, so using one earlier dereferences null. The
 * widgets and layouts are owned through Qt's parent tree: this class deletes nothing, and its
 * pointers dangle once the page is destroyed. A widget's object name equals its member name, so a
 * rename has to reach the member, the string in setupUi and the slot named after it.
 */
#pragma once

// Forward declarations are enough for pointer members; a source file that calls a widget's methods
// has to include that widget's own header.
class CEladticTitle;
class CPictureButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The form of the system settings page: five collapsible sections (basic,
// alarm, time checking, recording storage, other) in a panel, and the bar
// with OK and Restart below. setupUi builds it on the page, sets the default
// texts and connects the page's on_<object>_<signal> slots by object name;
// the page replaces the texts with translations. GUI thread.
class Ui_CSystemManagePage
{
public:
    QVBoxLayout *m_sysLayout = nullptr;
    QWidget *m_widgetPanel = nullptr;
    // Stacks the five section containers from top to bottom in the order setupUi adds them.
    QVBoxLayout *m_panelLayout = nullptr;

    // Basic.
    QWidget *baseConf = nullptr;
    CEladticTitle *m_lbBaseConf = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *m_lbLanguage = nullptr;
    QComboBox *m_cmblanguage = nullptr;
    // Holds the check boxes and the server rows. The language row lies outside it, so hiding this
    // frame leaves m_cmblanguage on screen.
    QFrame *m_basicConfPanel = nullptr;
    QCheckBox *m_ckbAutoStart = nullptr;
    QCheckBox *m_ckAutoLogin = nullptr;
    QCheckBox *m_ckbRecordePlan = nullptr;
    QCheckBox *m_ckbRecoveryPreview = nullptr;
    QLabel *m_lbARSPAddr = nullptr;
    QLineEdit *m_leARSPAddr = nullptr;
    QToolButton *m_btnChange = nullptr;
    QLabel *m_lbVVP2PServerAddr = nullptr;
    QLineEdit *m_leVVP2PServerAddr = nullptr;
    QToolButton *m_btnVVAddrChange = nullptr;
    QLabel *m_lbVVP2PServerKey = nullptr;
    QLineEdit *m_leVVP2Pkey = nullptr;
    QToolButton *m_btnVVKey = nullptr;

    // Alarm.
    QWidget *alarmConf = nullptr;
    CEladticTitle *m_lbAlarmConf = nullptr;
    QFrame *m_alarmConfPanel = nullptr;
    QCheckBox *m_ckbAlarmSound = nullptr;
    // This label, the path edit and its picker start disabled and follow the user's clicks on
    // m_ckbAlarmSound.
    QLabel *m_lbSoundPath = nullptr;
    QLineEdit *m_leAlarmSoundPath = nullptr;
    CPictureButton *m_sound_preview = nullptr;
    QCheckBox *m_ckbAlarmDialog = nullptr;
    QLabel *m_lbDlgWndCount = nullptr;
    // Holds 1 to 4; the arrows jump between the two ends.
    QSpinBox *m_spbDlgWndCount = nullptr;
    QCheckBox *m_ckEmap = nullptr;
    QCheckBox *m_ckbAcceptAll = nullptr;

    // Time checking.
    QWidget *timeCheckConf = nullptr;
    CEladticTitle *m_lbTimeCheckConf = nullptr;
    QFrame *m_timeCheckConfPanel = nullptr;
    QHBoxLayout *m_timePanelLayout = nullptr;
    QCheckBox *m_ckbCheckTime = nullptr;
    QLabel *m_lbTime = nullptr;
    QTimeEdit *m_teTime = nullptr;
    // The seven day buttons are checkable and start disabled.
    QToolButton *m_btnMonday = nullptr;
    QToolButton *m_btnTuesday = nullptr;
    QToolButton *m_btnWednesday = nullptr;
    QToolButton *m_btnThursday = nullptr;
    QToolButton *m_btnFriday = nullptr;
    QToolButton *m_btnSaturday = nullptr;
    QToolButton *m_btnSunday = nullptr;

    // Recording storage.
    QWidget *recordConf = nullptr;
    CEladticTitle *m_lbRecordConf = nullptr;
    QFrame *m_recordConfPanel = nullptr;
    QGridLayout *m_recordLayout = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *m_lbPicturePath = nullptr;
    // The path and name edits of this section are disabled, so their text comes from code and not
    // from typing.
    QLineEdit *m_lePicturePath = nullptr;
    CPictureButton *m_btnPicturePreview = nullptr;
    QLabel *m_lbPicName = nullptr;
    // The one edit in these rows without a picker beside it.
    QLineEdit *m_edPicName = nullptr;
    QLabel *m_lbHandleRdPath = nullptr;
    QLineEdit *m_leHandleRdPath = nullptr;
    CPictureButton *m_btnHandlePreview = nullptr;
    QLabel *m_lbRemoteRdPath = nullptr;
    QLineEdit *m_leRemoteRdPath = nullptr;
    CPictureButton *m_btnRomotePreview = nullptr;
    QLabel *m_lbBackupRdPath = nullptr;
    QLineEdit *m_leBackupRdPath = nullptr;
    CPictureButton *m_btnBackupRd = nullptr;
    QLabel *m_lbPicType = nullptr;
    QRadioButton *m_radioJPEG = nullptr;
    QRadioButton *m_radioBMP = nullptr;
    QLabel *m_lbRecordType = nullptr;
    QRadioButton *m_radioavi = nullptr;
    QRadioButton *m_radioh264 = nullptr;
    QLabel *m_lbMinLimitSpace = nullptr;
    QSpinBox *m_spbMiniLimitSpace = nullptr;
    QLabel *m_lbTotalSpace = nullptr;
    QLabel *m_lbHandlePackInterval = nullptr;
    QSpinBox *m_spbHandPackInterval = nullptr;
    QCheckBox *m_ckbCover = nullptr;
    QLabel *m_lbTimePackInterval = nullptr;
    // Holds 5 to 60 and starts at 15.
    QSpinBox *m_spTimePackInterval = nullptr;
    QCheckBox *m_ckTimeCover = nullptr;

    // Other.
    QWidget *otherConf = nullptr;
    CEladticTitle *m_lbOtherConf = nullptr;
    QFrame *m_otherConfPanel = nullptr;
    QGroupBox *m_grbLogConf = nullptr;
    QHBoxLayout *logLayout = nullptr;
    QLabel *m_lbAlarmLogSV = nullptr;
    QSpinBox *m_spbAlarmLogSV = nullptr;
    QLabel *m_lbSysLogSV = nullptr;
    QSpinBox *m_spbSysLogSV = nullptr;
    QGroupBox *m_grbUserConf = nullptr;
    QLabel *m_lbExport = nullptr;
    // Stands beside m_lbExport, with toolButton_18 as its button; lineEdit_31 and toolButton_20
    // form the same pair for m_lbImport.
    QLineEdit *lineEdit_30 = nullptr;
    CPictureButton *toolButton_18 = nullptr;
    QLabel *m_lbImport = nullptr;
    QLineEdit *lineEdit_31 = nullptr;
    CPictureButton *toolButton_20 = nullptr;

    // The bar below the sections.
    QWidget *maintenance = nullptr;
    QLabel *m_lbSysMaintenance = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnRestart = nullptr;

    // Call once, with a page that is not null, before reading the members.
    void setupUi(QWidget *page);
    // Call after setupUi; it overwrites the captions it covers with the defaults.
    void retranslateUi(QWidget *page);
};
