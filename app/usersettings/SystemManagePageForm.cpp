/*
 * Builds the widgets of the system settings page in code and wires the few that depend on one
 * another. Small helpers create a named child or a repeated group of children, and setupUi uses
 * them section by section: a container with its title row, a frame of controls below the title,
 * then the container added to the panel's layout. Once the widgets exist it turns off context
 * menus, sets the default texts and makes the connections, because those steps dereference the
 * pointers filled in before. The widgets are owned by their Qt parents, so nothing here deletes
 * them.
 */
#include "SystemManagePageForm.h"

#include "EladticTitle.h"
#include "PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a T as a child of parent, which then owns and deletes it. The object name matters
// because connectSlotsByName finds a widget by it: a changed string leaves the matching slot
// unconnected, and the compiler does not notice.
template <typename T>
T *SysFormMake(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A section: its title and a one-pixel rule beside it on row 0.
QGridLayout *SysFormSection(QWidget *section, CEladticTitle *&title, const char *titleName)
{
    // Passing section to the constructor installs the grid as its layout, so section owns the grid
    // and the returned pointer is for adding content below row 0, across both columns.
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 4, 0, 4);
    title = SysFormMake<CEladticTitle>(section, titleName);
    title->setFixedHeight(20);
    // The weight is changed on a copy that is then set back, so the title keeps the family and
    // size it already had.
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    grid->addWidget(title, 0, 0);
    auto *rule = new QGroupBox(section);
    rule->setFlat(true);
    rule->setFixedHeight(1);
    grid->addWidget(rule, 0, 1);
    // Column 1 takes the spare width, so the rule runs to the right edge while the title keeps the
    // width it asks for.
    grid->setColumnStretch(1, 1);
    return grid;
}

// The caption is set here once, so retranslateUi has nothing to do for a button made this way.
CPictureButton *SysFormPicker(QWidget *parent, const char *name)
{
    auto *button = SysFormMake<CPictureButton>(parent, name);
    button->setFixedSize(26, 21);
    button->setText(QStringLiteral("..."));
    return button;
}

// A day toggle: its checked state holds the choice, and it starts disabled. It gets no caption
// here or in retranslateUi.
QToolButton *SysFormWeekday(QWidget *parent, const char *name)
{
    auto *button = SysFormMake<QToolButton>(parent, name);
    button->setCheckable(true);
    button->setEnabled(false);
    return button;
}

// Makes a label, an edit and a button in one row and hands them back through the reference
// parameters, which setupUi binds to members of the form. The widgets belong to parent at once,
// but the row itself has no owner until the caller passes it to addLayout.
QHBoxLayout *SysFormServerRow(QWidget *parent, QLabel *&label, const char *labelName, QLineEdit *&edit,
                              const char *editName, QToolButton *&button, const char *buttonName)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    label = SysFormMake<QLabel>(parent, labelName);
    edit = SysFormMake<QLineEdit>(parent, editName);
    button = SysFormMake<QToolButton>(parent, buttonName);
    // A minimum and not a fixed size, so a longer caption can widen the button.
    button->setMinimumSize(100, 21);
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

// With this policy the widget leaves a right click to its parent instead of opening a menu of its
// own, such as the cut and paste menu of a line edit.
void SysFormNoMenu(QWidget *w)
{
    w->setContextMenuPolicy(Qt::NoContextMenu);
}

} // namespace

// Expects a page that is not null and has no layout yet, and is meant for one call per form: a
// second call would overwrite the stored pointers while the first set of widgets stays on the page
// as its children.
void Ui_CSystemManagePage::setupUi(QWidget *page)
{
    // A name the page already has is kept.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("CSystemManagePage"));
    page->resize(918, 998);
    m_sysLayout = new QVBoxLayout(page);
    m_sysLayout->setSpacing(0);
    m_sysLayout->setContentsMargins(0, 0, 0, 0);

    m_widgetPanel = SysFormMake<QWidget>(page, "m_widgetPanel");
    m_panelLayout = new QVBoxLayout(m_widgetPanel);
    m_panelLayout->setSpacing(0);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    // Ties the panel's minimum and maximum size to those of its layout, so the panel follows its
    // sections as they are shown, hidden or resized and is not stretched beyond them.
    m_panelLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    // Basic.
    baseConf = SysFormMake<QWidget>(m_widgetPanel, "baseConf");
    QGridLayout *baseGrid = SysFormSection(baseConf, m_lbBaseConf, "m_lbBaseConf");
    horizontalLayout_4 = new QHBoxLayout;
    m_lbLanguage = SysFormMake<QLabel>(baseConf, "m_lbLanguage");
    m_lbLanguage->setMaximumSize(83, 25);
    m_cmblanguage = SysFormMake<QComboBox>(baseConf, "m_cmblanguage");
    m_cmblanguage->setMaximumSize(200, 25);
    // With the maximum above, this keeps the box between 160 and 200 pixels wide, however long the
    // language names are.
    m_cmblanguage->setMinimumWidth(160);
    horizontalLayout_4->addWidget(m_lbLanguage);
    horizontalLayout_4->addWidget(m_cmblanguage);
    // The language row goes into grid row 2 and the frame into row 3, both spanning the title and
    // rule columns. The other sections have no such row and put their frame in row 1.
    baseGrid->addLayout(horizontalLayout_4, 2, 0, 1, 2);
    m_basicConfPanel = SysFormMake<QFrame>(baseConf, "m_basicConfPanel");
    // A maximum, so the frame may be lower when its content needs less; the alarm and time frames
    // have fixed heights instead.
    m_basicConfPanel->setMaximumHeight(320);
    auto *basicLayout = new QVBoxLayout(m_basicConfPanel);
    auto *verticalLayout = new QVBoxLayout;
    m_ckbAutoStart = SysFormMake<QCheckBox>(m_basicConfPanel, "m_ckbAutoStart");
    m_ckAutoLogin = SysFormMake<QCheckBox>(m_basicConfPanel, "m_ckAutoLogin");
    m_ckbRecordePlan = SysFormMake<QCheckBox>(m_basicConfPanel, "m_ckbRecordePlan");
    m_ckbRecoveryPreview = SysFormMake<QCheckBox>(m_basicConfPanel, "m_ckbRecoveryPreview");
    for (QWidget *w : {static_cast<QWidget *>(m_ckbAutoStart), static_cast<QWidget *>(m_ckAutoLogin),
                       static_cast<QWidget *>(m_ckbRecordePlan), static_cast<QWidget *>(m_ckbRecoveryPreview)})
        verticalLayout->addWidget(w);
    basicLayout->addLayout(verticalLayout);
    // The three server rows are separate horizontal layouts and not one grid, so labels of
    // different widths make their edits start at different positions.
    basicLayout->addLayout(SysFormServerRow(m_basicConfPanel, m_lbARSPAddr, "m_lbARSPAddr", m_leARSPAddr,
                                            "m_leARSPAddr", m_btnChange, "m_btnChange"));
    basicLayout->addLayout(SysFormServerRow(m_basicConfPanel, m_lbVVP2PServerAddr, "m_lbVVP2PServerAddr",
                                            m_leVVP2PServerAddr, "m_leVVP2PServerAddr", m_btnVVAddrChange,
                                            "m_btnVVAddrChange"));
    basicLayout->addLayout(SysFormServerRow(m_basicConfPanel, m_lbVVP2PServerKey, "m_lbVVP2PServerKey",
                                            m_leVVP2Pkey, "m_leVVP2Pkey", m_btnVVKey, "m_btnVVKey"));
    baseGrid->addWidget(m_basicConfPanel, 3, 0, 1, 2);
    m_panelLayout->addWidget(baseConf);

    // Alarm.
    alarmConf = SysFormMake<QWidget>(m_widgetPanel, "alarmConf");
    QGridLayout *alarmGrid = SysFormSection(alarmConf, m_lbAlarmConf, "m_lbAlarmConf");
    m_alarmConfPanel = SysFormMake<QFrame>(alarmConf, "m_alarmConfPanel");
    // The frame does not grow with its content, so another row in gridLayout_2 needs a larger
    // number here.
    m_alarmConfPanel->setFixedHeight(103);
    auto *gridLayout_2 = new QGridLayout(m_alarmConfPanel);
    m_ckbAlarmSound = SysFormMake<QCheckBox>(m_alarmConfPanel, "m_ckbAlarmSound");
    gridLayout_2->addWidget(m_ckbAlarmSound, 0, 0);
    m_lbSoundPath = SysFormMake<QLabel>(m_alarmConfPanel, "m_lbSoundPath");
    m_leAlarmSoundPath = SysFormMake<QLineEdit>(m_alarmConfPanel, "m_leAlarmSoundPath");
    m_sound_preview = SysFormPicker(m_alarmConfPanel, "m_sound_preview");
    // The label, the path and the picker start disabled to match m_ckbAlarmSound, which starts
    // unchecked. The connections at the end of setupUi enable them on a click.
    m_lbSoundPath->setEnabled(false);
    m_leAlarmSoundPath->setEnabled(false);
    m_sound_preview->setEnabled(false);
    gridLayout_2->addWidget(m_lbSoundPath, 1, 0);
    gridLayout_2->addWidget(m_leAlarmSoundPath, 1, 1);
    gridLayout_2->addWidget(m_sound_preview, 1, 2);
    m_ckbAlarmDialog = SysFormMake<QCheckBox>(m_alarmConfPanel, "m_ckbAlarmDialog");
    m_ckbAlarmDialog->setMinimumWidth(90);
    m_lbDlgWndCount = SysFormMake<QLabel>(m_alarmConfPanel, "m_lbDlgWndCount");
    m_lbDlgWndCount->setMaximumWidth(95);
    m_lbDlgWndCount->setEnabled(false);
    m_spbDlgWndCount = SysFormMake<QSpinBox>(m_alarmConfPanel, "m_spbDlgWndCount");
    m_spbDlgWndCount->setMaximumWidth(60);
    m_spbDlgWndCount->setRange(1, 4);
    // A step of 3 in the range 1 to 4 makes the arrows jump between the two ends: 1 goes up to 4,
    // and 4 goes down to 1. A typed 2 or 3 is still accepted; one step up from 2 would be 5 and is
    // held at 4.
    m_spbDlgWndCount->setSingleStep(3);
    m_spbDlgWndCount->setEnabled(false);
    gridLayout_2->addWidget(m_ckbAlarmDialog, 2, 0);
    gridLayout_2->addWidget(m_lbDlgWndCount, 2, 1, Qt::AlignLeft);
    gridLayout_2->addWidget(m_spbDlgWndCount, 2, 2, Qt::AlignLeft);
    m_ckEmap = SysFormMake<QCheckBox>(m_alarmConfPanel, "m_ckEmap");
    gridLayout_2->addWidget(m_ckEmap, 3, 0);
    m_ckbAcceptAll = SysFormMake<QCheckBox>(m_alarmConfPanel, "m_ckbAcceptAll");
    gridLayout_2->addWidget(m_ckbAcceptAll, 4, 0);
    // Column 3 holds no widget and takes the spare width, which keeps columns 0 to 2 together at
    // the left.
    gridLayout_2->setColumnStretch(3, 1);
    alarmGrid->addWidget(m_alarmConfPanel, 1, 0, 1, 2);
    m_panelLayout->addWidget(alarmConf);

    // Time checking.
    timeCheckConf = SysFormMake<QWidget>(m_widgetPanel, "timeCheckConf");
    QGridLayout *timeGrid = SysFormSection(timeCheckConf, m_lbTimeCheckConf, "m_lbTimeCheckConf");
    m_timeCheckConfPanel = SysFormMake<QFrame>(timeCheckConf, "m_timeCheckConfPanel");
    m_timeCheckConfPanel->setFixedHeight(27);
    m_timePanelLayout = new QHBoxLayout(m_timeCheckConfPanel);
    m_timePanelLayout->setSpacing(20);
    // No top or bottom margin, because the frame is just 27 pixels high and the controls need that
    // height.
    m_timePanelLayout->setContentsMargins(9, 0, 9, 0);
    m_ckbCheckTime = SysFormMake<QCheckBox>(m_timeCheckConfPanel, "m_ckbCheckTime");
    m_timePanelLayout->addWidget(m_ckbCheckTime);
    // Sets the check box apart from the time controls it governs; the layout takes ownership of
    // the spacer.
    m_timePanelLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_lbTime = SysFormMake<QLabel>(m_timeCheckConfPanel, "m_lbTime");
    m_lbTime->setEnabled(false);
    m_teTime = SysFormMake<QTimeEdit>(m_timeCheckConfPanel, "m_teTime");
    // Without an AM/PM marker in the format the hours run from 00 to 23. Seconds are not shown.
    m_teTime->setDisplayFormat(QStringLiteral("hh:mm"));
    m_teTime->setEnabled(false);
    m_timePanelLayout->addWidget(m_lbTime);
    m_timePanelLayout->addWidget(m_teTime);
    m_btnMonday = SysFormWeekday(m_timeCheckConfPanel, "m_btnMonday");
    m_btnTuesday = SysFormWeekday(m_timeCheckConfPanel, "m_btnTuesday");
    m_btnWednesday = SysFormWeekday(m_timeCheckConfPanel, "m_btnWednesday");
    m_btnThursday = SysFormWeekday(m_timeCheckConfPanel, "m_btnThursday");
    m_btnFriday = SysFormWeekday(m_timeCheckConfPanel, "m_btnFriday");
    m_btnSaturday = SysFormWeekday(m_timeCheckConfPanel, "m_btnSaturday");
    m_btnSunday = SysFormWeekday(m_timeCheckConfPanel, "m_btnSunday");
    // The order in this list is the order on screen, Monday at the left; the order of creation
    // above does not place the buttons.
    for (QToolButton *day : {m_btnMonday, m_btnTuesday, m_btnWednesday, m_btnThursday, m_btnFriday, m_btnSaturday,
                             m_btnSunday})
        m_timePanelLayout->addWidget(day);
    timeGrid->addWidget(m_timeCheckConfPanel, 1, 0, 1, 2);
    m_panelLayout->addWidget(timeCheckConf);

    // Recording storage.
    recordConf = SysFormMake<QWidget>(m_widgetPanel, "recordConf");
    QGridLayout *recordGrid = SysFormSection(recordConf, m_lbRecordConf, "m_lbRecordConf");
    m_recordConfPanel = SysFormMake<QFrame>(recordConf, "m_recordConfPanel");
    m_recordConfPanel->setMaximumHeight(220);
    m_recordLayout = new QGridLayout(m_recordConfPanel);
    // Adds one row: label in column 0, edit across columns 1 to 4, picker in column 5. It reads
    // m_recordConfPanel and m_recordLayout through this, so both must be set before the first
    // call. The button comes as a pointer to a pointer, and not as a reference like the others,
    // because a row may have none.
    auto pathRow = [this](int row, QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName,
                          CPictureButton **button, const char *buttonName) {
        label = SysFormMake<QLabel>(m_recordConfPanel, labelName);
        edit = SysFormMake<QLineEdit>(m_recordConfPanel, editName);
        // The user cannot type into a disabled edit, but code can still fill it with setText.
        edit->setEnabled(false);
        edit->setMinimumWidth(360);
        m_recordLayout->addWidget(label, row, 0);
        m_recordLayout->addWidget(edit, row, 1, 1, 4);
        if (button) {
            *button = SysFormPicker(m_recordConfPanel, buttonName);
            m_recordLayout->addWidget(*button, row, 5);
        }
    };
    pathRow(0, m_lbPicturePath, "m_lbPicturePath", m_lePicturePath, "m_lePicturePath", &m_btnPicturePreview,
            "m_btnPicturePreview");
    // The null button skips the picker, and buttonName is then not read. The edit keeps its span,
    // so it lines up with the rows around it.
    pathRow(1, m_lbPicName, "m_lbPicName", m_edPicName, "m_edPicName", nullptr, nullptr);
    pathRow(2, m_lbHandleRdPath, "m_lbHandleRdPath", m_leHandleRdPath, "m_leHandleRdPath", &m_btnHandlePreview,
            "m_btnHandlePreview");
    pathRow(3, m_lbRemoteRdPath, "m_lbRemoteRdPath", m_leRemoteRdPath, "m_leRemoteRdPath", &m_btnRomotePreview,
            "m_btnRomotePreview");
    pathRow(4, m_lbBackupRdPath, "m_lbBackupRdPath", m_leBackupRdPath, "m_leBackupRdPath", &m_btnBackupRd,
            "m_btnBackupRd");
    m_lbPicType = SysFormMake<QLabel>(m_recordConfPanel, "m_lbPicType");
    m_radioJPEG = SysFormMake<QRadioButton>(m_recordConfPanel, "m_radioJPEG");
    m_radioBMP = SysFormMake<QRadioButton>(m_recordConfPanel, "m_radioBMP");
    m_recordLayout->addWidget(m_lbPicType, 5, 0);
    m_recordLayout->addWidget(m_radioJPEG, 5, 1);
    m_recordLayout->addWidget(m_radioBMP, 5, 3);
    m_lbRecordType = SysFormMake<QLabel>(m_recordConfPanel, "m_lbRecordType");
    m_radioavi = SysFormMake<QRadioButton>(m_recordConfPanel, "m_radioavi");
    m_radioh264 = SysFormMake<QRadioButton>(m_recordConfPanel, "m_radioh264");
    m_recordLayout->addWidget(m_lbRecordType, 6, 0);
    m_recordLayout->addWidget(m_radioavi, 6, 1);
    m_recordLayout->addWidget(m_radioh264, 6, 3);
    m_lbMinLimitSpace = SysFormMake<QLabel>(m_recordConfPanel, "m_lbMinLimitSpace");
    m_spbMiniLimitSpace = SysFormMake<QSpinBox>(m_recordConfPanel, "m_spbMiniLimitSpace");
    // A spin box starts at 0 and the range pulls its value inside, so this one holds 1 until a
    // value is set. Later values are clamped the same way: setValue(2000) gives 1000.
    m_spbMiniLimitSpace->setRange(1, 1000);
    m_lbTotalSpace = SysFormMake<QLabel>(m_recordConfPanel, "m_lbTotalSpace");
    m_recordLayout->addWidget(m_lbMinLimitSpace, 7, 0);
    m_recordLayout->addWidget(m_spbMiniLimitSpace, 7, 1);
    m_recordLayout->addWidget(m_lbTotalSpace, 7, 3);
    m_lbHandlePackInterval = SysFormMake<QLabel>(m_recordConfPanel, "m_lbHandlePackInterval");
    m_spbHandPackInterval = SysFormMake<QSpinBox>(m_recordConfPanel, "m_spbHandPackInterval");
    // By the same clamping this box starts at 5.
    m_spbHandPackInterval->setRange(5, 99);
    m_ckbCover = SysFormMake<QCheckBox>(m_recordConfPanel, "m_ckbCover");
    m_recordLayout->addWidget(m_lbHandlePackInterval, 8, 0);
    m_recordLayout->addWidget(m_spbHandPackInterval, 8, 1);
    m_recordLayout->addWidget(m_ckbCover, 8, 3);
    m_lbTimePackInterval = SysFormMake<QLabel>(m_recordConfPanel, "m_lbTimePackInterval");
    m_spTimePackInterval = SysFormMake<QSpinBox>(m_recordConfPanel, "m_spTimePackInterval");
    m_spTimePackInterval->setRange(5, 60);
    // From 15 the arrows go to 30, 45 and 60. One step down from 15 would be 0 and is held at 5,
    // after which steps up give 20, 35, 50 and then 60, since 65 is out of range. Typed values
    // from 5 to 60 are taken as they are.
    m_spTimePackInterval->setSingleStep(15);
    // Set explicitly because the range alone would leave the box at 5, off the 15, 30, 45, 60
    // series.
    m_spTimePackInterval->setValue(15);
    m_ckTimeCover = SysFormMake<QCheckBox>(m_recordConfPanel, "m_ckTimeCover");
    m_recordLayout->addWidget(m_lbTimePackInterval, 9, 0);
    m_recordLayout->addWidget(m_spTimePackInterval, 9, 1);
    m_recordLayout->addWidget(m_ckTimeCover, 9, 3);
    // Just the path edits reach into column 4, so the spare width goes to them while the radio
    // buttons, spin boxes and check boxes in columns 1 and 3 stay close to their labels.
    m_recordLayout->setColumnStretch(4, 1);
    recordGrid->addWidget(m_recordConfPanel, 1, 0, 1, 2);
    m_panelLayout->addWidget(recordConf);

    // Other.
    otherConf = SysFormMake<QWidget>(m_widgetPanel, "otherConf");
    QGridLayout *otherGrid = SysFormSection(otherConf, m_lbOtherConf, "m_lbOtherConf");
    m_otherConfPanel = SysFormMake<QFrame>(otherConf, "m_otherConfPanel");
    m_otherConfPanel->setMaximumHeight(173);
    auto *verticalLayout_12 = new QVBoxLayout(m_otherConfPanel);
    verticalLayout_12->setContentsMargins(9, 0, 9, 0);
    m_grbLogConf = SysFormMake<QGroupBox>(m_otherConfPanel, "m_grbLogConf");
    m_grbLogConf->setMinimumHeight(75);
    logLayout = new QHBoxLayout(m_grbLogConf);
    m_lbAlarmLogSV = SysFormMake<QLabel>(m_grbLogConf, "m_lbAlarmLogSV");
    m_spbAlarmLogSV = SysFormMake<QSpinBox>(m_grbLogConf, "m_spbAlarmLogSV");
    // Both log boxes accept 10 to 365, so they hold 10 until a value is set, and a smaller value
    // passed to setValue is raised to 10.
    m_spbAlarmLogSV->setRange(10, 365);
    m_spbAlarmLogSV->setMaximumWidth(200);
    m_lbSysLogSV = SysFormMake<QLabel>(m_grbLogConf, "m_lbSysLogSV");
    m_spbSysLogSV = SysFormMake<QSpinBox>(m_grbLogConf, "m_spbSysLogSV");
    m_spbSysLogSV->setRange(10, 365);
    m_spbSysLogSV->setMaximumWidth(200);
    logLayout->addWidget(m_lbAlarmLogSV);
    logLayout->addWidget(m_spbAlarmLogSV);
    logLayout->addWidget(m_lbSysLogSV);
    logLayout->addWidget(m_spbSysLogSV);
    verticalLayout_12->addWidget(m_grbLogConf);
    m_grbUserConf = SysFormMake<QGroupBox>(m_otherConfPanel, "m_grbUserConf");
    m_grbUserConf->setMinimumHeight(102);
    auto *userGrid = new QGridLayout(m_grbUserConf);
    m_lbExport = SysFormMake<QLabel>(m_grbUserConf, "m_lbExport");
    lineEdit_30 = SysFormMake<QLineEdit>(m_grbUserConf, "lineEdit_30");
    // Made without SysFormPicker, so it has no fixed size and gets its caption from retranslateUi,
    // as does toolButton_20.
    toolButton_18 = SysFormMake<CPictureButton>(m_grbUserConf, "toolButton_18");
    m_lbImport = SysFormMake<QLabel>(m_grbUserConf, "m_lbImport");
    lineEdit_31 = SysFormMake<QLineEdit>(m_grbUserConf, "lineEdit_31");
    toolButton_20 = SysFormMake<CPictureButton>(m_grbUserConf, "toolButton_20");
    userGrid->addWidget(m_lbExport, 0, 0);
    userGrid->addWidget(lineEdit_30, 0, 1);
    userGrid->addWidget(toolButton_18, 0, 2);
    userGrid->addWidget(m_lbImport, 1, 0);
    userGrid->addWidget(lineEdit_31, 1, 1);
    userGrid->addWidget(toolButton_20, 1, 2);
    verticalLayout_12->addWidget(m_grbUserConf);
    otherGrid->addWidget(m_otherConfPanel, 1, 0, 1, 2);
    m_panelLayout->addWidget(otherConf);

    // The bar.
    maintenance = SysFormMake<QWidget>(page, "maintenance");
    // The bar's parent is the page and not m_widgetPanel, so it is no part of the sections and
    // does not count towards the panel's size.
    maintenance->setFixedHeight(36);
    auto *horizontalLayout_2 = new QHBoxLayout(maintenance);
    m_lbSysMaintenance = SysFormMake<QLabel>(maintenance, "m_lbSysMaintenance");
    horizontalLayout_2->addWidget(m_lbSysMaintenance);
    // The expanding spacer takes the free width, which holds the label at the left and pushes the
    // two buttons to the right.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOK = SysFormMake<QToolButton>(maintenance, "m_btnOK");
    m_btnOK->setFixedSize(100, 24);
    m_btnRestart = SysFormMake<QToolButton>(maintenance, "m_btnRestart");
    m_btnRestart->setFixedSize(100, 24);
    horizontalLayout_2->addWidget(m_btnOK);
    horizontalLayout_2->addWidget(m_btnRestart);
    m_sysLayout->addWidget(maintenance);

    // The casts give the list one element type, which the loop needs to deduce it from widgets of
    // different classes. The three server edits of the basic section are not listed and keep their
    // standard menu.
    for (QWidget *w : {static_cast<QWidget *>(m_spbDlgWndCount), static_cast<QWidget *>(m_cmblanguage),
                       static_cast<QWidget *>(m_teTime), static_cast<QWidget *>(m_spbMiniLimitSpace),
                       static_cast<QWidget *>(m_spbHandPackInterval), static_cast<QWidget *>(m_spTimePackInterval),
                       static_cast<QWidget *>(m_spbAlarmLogSV), static_cast<QWidget *>(m_spbSysLogSV),
                       static_cast<QWidget *>(m_leAlarmSoundPath), static_cast<QWidget *>(m_lePicturePath),
                       static_cast<QWidget *>(m_edPicName), static_cast<QWidget *>(m_leHandleRdPath),
                       static_cast<QWidget *>(m_leRemoteRdPath), static_cast<QWidget *>(m_leBackupRdPath),
                       static_cast<QWidget *>(lineEdit_30), static_cast<QWidget *>(lineEdit_31)})
        SysFormNoMenu(w);

    // Sets texts on the radio buttons, two tool buttons and the buttons of the bar, so it cannot
    // move above the code that creates them.
    retranslateUi(page);

    // The clicked signal comes from the user's click and not from setChecked. Code that ticks one
    // of these boxes, for example while loading stored settings, therefore has to enable or
    // disable the dependent widgets itself.
    QObject::connect(m_ckbAlarmSound, &QCheckBox::clicked, m_sound_preview, &CPictureButton::setEnabled);
    QObject::connect(m_ckbAlarmSound, &QCheckBox::clicked, m_lbSoundPath, &QWidget::setEnabled);
    QObject::connect(m_ckbAlarmSound, &QCheckBox::clicked, m_leAlarmSoundPath, &QWidget::setEnabled);
    QObject::connect(m_ckbAlarmDialog, &QCheckBox::clicked, m_spbDlgWndCount, &QWidget::setEnabled);
    QObject::connect(m_ckbAlarmDialog, &QCheckBox::clicked, m_lbDlgWndCount, &QWidget::setEnabled);
    // These two connections cover the label and the time edit. The weekday buttons are not among
    // the receivers, so they stay disabled as far as this method is concerned.
    QObject::connect(m_ckbCheckTime, &QCheckBox::clicked, m_lbTime, &QWidget::setEnabled);
    QObject::connect(m_ckbCheckTime, &QCheckBox::clicked, m_teTime, &QWidget::setEnabled);
    // Searches the page's descendants by object name, so it has to come after the widgets are
    // created, named and parented; one added later would not be connected.
    QMetaObject::connectSlotsByName(page);
}

// Needs the widgets setupUi creates. Calling it again later puts these default texts back over
// translated ones. Labels, check boxes and weekday buttons get no text here.
void Ui_CSystemManagePage::retranslateUi(QWidget *page)
{
    page->setWindowTitle(QStringLiteral("Form"));
    m_radioJPEG->setText(QStringLiteral("JPEG"));
    m_radioBMP->setText(QStringLiteral("BMP"));
    m_radioavi->setText(QStringLiteral("AVI"));
    m_radioh264->setText(QStringLiteral("h264"));
    toolButton_18->setText(QStringLiteral("..."));
    toolButton_20->setText(QStringLiteral("..."));
    m_btnOK->setText(QStringLiteral("OK"));
    m_btnRestart->setText(QStringLiteral("Restart"));
}
