/*
 * Builds the widget tree of the TV-wall page in code and hands it out through the public pointers
 * of Ui_CTVWallPage. setupUi first makes the page's grid, then each area with its child widgets
 * and their layout, and at the end puts the areas into the page's grid. The helpers create a
 * widget with its parent and object name, size a button and fill a grid row. No caption, combo box
 * entry or signal connection is set here; those are left to the code that uses the form. Each
 * widget has a Qt parent and goes when the page does.
 */
#include "TVWallPageForm.h"

#include "DigiChannelRecord.h"
#include "MyTreeForChTour.h"
#include "PictureButton.h"
#include "TVWall.h"
#include "Utf8LimitValidator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

// T needs a constructor that takes the parent alone. The object name is more than a label:
// findChild, style sheet selectors such as #m_saveBtn and Qt's connection of slots by name go by
// it, so a name changed here must be changed wherever it is used.
template <typename T>
T *TVWallFormWidget(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A height of 0 or less fixes only the width and leaves the height to the button and its layout:
// 76, 0 gives a button 76 wide of its natural height, 100, 24 one fixed both ways.
CPictureButton *TVWallFormButton(QWidget *parent, const char *name, int width, int height)
{
    auto *button = TVWallFormWidget<CPictureButton>(parent, name);
    if (height > 0)
        button->setFixedSize(width, height);
    else
        button->setFixedWidth(width);
    return button;
}

// A label and its field on one row of a two-column grid.
void TVWallFormRow(QGridLayout *grid, int row, QWidget *label, QWidget *field)
{
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace

// Call it once, on a page that has no layout yet: Qt refuses a second layout on a widget, and
// another call would overwrite the pointers. The order in which the widgets are created is also
// the default order of the Tab key, so moving a line can change how the operator steps through the
// fields.
void Ui_CTVWallPage::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("CTVWallPage"));
    page->resize(802, 444);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    top = TVWallFormWidget<QWidget>(page, "top");
    // The bar's layout gets no items here, so this height is what keeps its place on the page.
    top->setFixedHeight(30);
    horizontalLayout_2 = new QHBoxLayout(top);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));

    m_TVWall = new CTVWall(page);
    m_TVWall->setObjectName(QStringLiteral("m_TVWall"));

    rightStack = TVWallFormWidget<QStackedWidget>(page, "rightStack");
    // Wide enough for the English captions and the decode choices beside them.
    rightStack->setMinimumWidth(250);
    // As the panel stops at 251 pixels, the wall in the other column takes the rest of the width:
    // 551 or 552 of a page 802 wide.
    rightStack->setMaximumWidth(251);

    stackpage1 = TVWallFormWidget<QWidget>(rightStack, "stackpage1");
    gridLayout_3 = new QGridLayout(stackpage1);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    m_lbtagetChannel = TVWallFormWidget<QLabel>(stackpage1, "m_lbtagetChannel");
    m_lbEnable = TVWallFormWidget<QLabel>(stackpage1, "m_lbEnable");
    m_checkable = TVWallFormButton(stackpage1, "m_checkable", 31, 17);
    m_checkable->setCheckable(true);
    m_lbDecodePolicy = TVWallFormWidget<QLabel>(stackpage1, "m_lbDecodePolicy");
    m_cbDecodePolicy = TVWallFormWidget<QComboBox>(stackpage1, "m_cbDecodePolicy");
    m_lbAVDecode = TVWallFormWidget<QLabel>(stackpage1, "m_lbAVDecode");
    m_cbAVDecode = TVWallFormWidget<QComboBox>(stackpage1, "m_cbAVDecode");
    m_lbLinkMode = TVWallFormWidget<QLabel>(stackpage1, "m_lbLinkMode");
    m_cbLinkMode = TVWallFormWidget<QComboBox>(stackpage1, "m_cbLinkMode");
    m_lbStayTime = TVWallFormWidget<QLabel>(stackpage1, "m_lbStayTime");
    m_spStayTime = TVWallFormWidget<QSpinBox>(stackpage1, "m_spStayTime");
    // setValue brings a number outside the range to the nearer end, so 120 would become 99.
    m_spStayTime->setRange(0, 99);
    m_lbChannelList = TVWallFormWidget<QLabel>(stackpage1, "m_lbChannelList");
    m_treeChannelList = TVWallFormWidget<CMyTreeForChTour>(stackpage1, "m_treeChannelList");
    m_applyBtn = TVWallFormButton(stackpage1, "m_applyBtn", 76, 0);
    m_tourCancelBtn = TVWallFormButton(stackpage1, "m_tourCancelBtn", 76, 0);
    m_lbCfgNum = TVWallFormWidget<QLabel>(stackpage1, "m_lbCfgNum");
    m_leCfgNum = TVWallFormWidget<QLineEdit>(stackpage1, "m_leCfgNum");
    gridLayout_3->addWidget(m_lbtagetChannel, 0, 0, 1, 2);
    TVWallFormRow(gridLayout_3, 1, m_lbEnable, m_checkable);
    TVWallFormRow(gridLayout_3, 2, m_lbDecodePolicy, m_cbDecodePolicy);
    TVWallFormRow(gridLayout_3, 3, m_lbAVDecode, m_cbAVDecode);
    TVWallFormRow(gridLayout_3, 4, m_lbLinkMode, m_cbLinkMode);
    TVWallFormRow(gridLayout_3, 5, m_lbStayTime, m_spStayTime);
    gridLayout_3->addWidget(m_lbChannelList, 6, 0, 1, 2);
    gridLayout_3->addWidget(m_treeChannelList, 7, 0, 1, 2);
    TVWallFormRow(gridLayout_3, 8, m_lbCfgNum, m_leCfgNum);
    TVWallFormRow(gridLayout_3, 9, m_applyBtn, m_tourCancelBtn);
    // Added first, it gets index 0 and is the stack's current page until another is selected.
    rightStack->addWidget(stackpage1);

    stackpage2 = TVWallFormWidget<QWidget>(rightStack, "stackpage2");
    gridLayout_2 = new QGridLayout(stackpage2);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    m_lbRemotCfg = TVWallFormWidget<QLabel>(stackpage2, "m_lbRemotCfg");
    m_lbCfgName = TVWallFormWidget<QLabel>(stackpage2, "m_lbCfgName");
    m_leCfgName = TVWallFormWidget<QLineEdit>(stackpage2, "m_leCfgName");
    // Each text of a source takes what its field of the decoder's record
    // holds with its terminating zero, in UTF-8; the address, plain letters
    // by nature, in Latin-1 characters.
    wdkit::CUtf8LimitValidator::Limit(m_leCfgName, static_cast<int>(digichannel::kNameBytes) - 1);
    m_lbDevType = TVWallFormWidget<QLabel>(stackpage2, "m_lbDevType");
    m_cbDevType = TVWallFormWidget<QComboBox>(stackpage2, "m_cbDevType");
    m_lbRmDev = TVWallFormWidget<QLabel>(stackpage2, "m_lbRmDev");
    m_cbRmDev = TVWallFormWidget<QComboBox>(stackpage2, "m_cbRmDev");
    m_lbIP = TVWallFormWidget<QLabel>(stackpage2, "m_lbIP");
    m_leIP = TVWallFormWidget<QLineEdit>(stackpage2, "m_leIP");
    wdkit::CUtf8LimitValidator::LimitLatin1(m_leIP, static_cast<int>(digichannel::kAddressBytes) - 1);
    m_lbPort = TVWallFormWidget<QLabel>(stackpage2, "m_lbPort");
    m_lePort = TVWallFormWidget<QLineEdit>(stackpage2, "m_lePort");
    m_lbRmChannel = TVWallFormWidget<QLabel>(stackpage2, "m_lbRmChannel");
    m_cbRmChannel = TVWallFormWidget<QComboBox>(stackpage2, "m_cbRmChannel");
    // A channel that is not among the entries can be typed, so the text of this box need not match
    // an entry.
    m_cbRmChannel->setEditable(true);
    m_lbStreamType = TVWallFormWidget<QLabel>(stackpage2, "m_lbStreamType");
    m_cbStreamType = TVWallFormWidget<QComboBox>(stackpage2, "m_cbStreamType");
    m_lbProtocol = TVWallFormWidget<QLabel>(stackpage2, "m_lbProtocol");
    m_cbProtocol = TVWallFormWidget<QComboBox>(stackpage2, "m_cbProtocol");
    m_lbPreset = TVWallFormWidget<QLabel>(stackpage2, "m_lbPreset");
    m_lePreset = TVWallFormWidget<QLineEdit>(stackpage2, "m_lePreset");
    m_presetEnable = TVWallFormButton(stackpage2, "m_presetEnable", 31, 17);
    m_presetEnable->setCheckable(true);
    m_lbUserName = TVWallFormWidget<QLabel>(stackpage2, "m_lbUserName");
    m_leUserName = TVWallFormWidget<QLineEdit>(stackpage2, "m_leUserName");
    wdkit::CUtf8LimitValidator::Limit(m_leUserName, static_cast<int>(digichannel::kUserNameBytes) - 1);
    m_lbPassword = TVWallFormWidget<QLabel>(stackpage2, "m_lbPassword");
    m_lePassword = TVWallFormWidget<QLineEdit>(stackpage2, "m_lePassword");
    // Only the display is masked; text() still returns the password as typed.
    m_lePassword->setEchoMode(QLineEdit::Password);
    wdkit::CUtf8LimitValidator::Limit(m_lePassword, static_cast<int>(digichannel::kPasswordBytes) - 1);
    m_determineBtn = TVWallFormButton(stackpage2, "m_determineBtn", 76, 20);
    m_remoteCancelBtn = TVWallFormButton(stackpage2, "m_remoteCancelBtn", 76, 20);
    gridLayout_2->addWidget(m_lbRemotCfg, 0, 0, 1, 2);
    TVWallFormRow(gridLayout_2, 1, m_lbCfgName, m_leCfgName);
    TVWallFormRow(gridLayout_2, 2, m_lbDevType, m_cbDevType);
    TVWallFormRow(gridLayout_2, 3, m_lbRmDev, m_cbRmDev);
    TVWallFormRow(gridLayout_2, 4, m_lbIP, m_leIP);
    TVWallFormRow(gridLayout_2, 5, m_lbPort, m_lePort);
    TVWallFormRow(gridLayout_2, 6, m_lbRmChannel, m_cbRmChannel);
    TVWallFormRow(gridLayout_2, 7, m_lbStreamType, m_cbStreamType);
    TVWallFormRow(gridLayout_2, 8, m_lbProtocol, m_cbProtocol);
    TVWallFormRow(gridLayout_2, 9, m_lbPreset, m_lePreset);
    gridLayout_2->addWidget(m_presetEnable, 10, 1);
    TVWallFormRow(gridLayout_2, 11, m_lbUserName, m_leUserName);
    TVWallFormRow(gridLayout_2, 12, m_lbPassword, m_lePassword);
    TVWallFormRow(gridLayout_2, 13, m_determineBtn, m_remoteCancelBtn);
    // Row 14 holds nothing and takes the spare height, so rows 0 to 13 stay together at the top
    // instead of spreading over the panel.
    gridLayout_2->setRowStretch(14, 1);
    // Gets index 1; swapping the two addWidget calls would change which page an index selects.
    rightStack->addWidget(stackpage2);

    bottom = TVWallFormWidget<QWidget>(page, "bottom");
    bottom->setFixedHeight(36);
    horizontalLayout = new QHBoxLayout(bottom);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // With no margin above or below, buttons 24 high in a bar of 36 have 6 pixels free on either
    // side.
    horizontalLayout->setContentsMargins(9, 0, 9, 0);
    horizontalLayout->setSpacing(6);
    m_saveBtn = TVWallFormButton(bottom, "m_saveBtn", 100, 24);
    m_cancelBtn = TVWallFormButton(bottom, "m_cancelBtn", 100, 24);
    // The spacer takes the free width and so pushes Save and Cancel to the right end. The layout
    // owns it once it is added.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(m_saveBtn);
    horizontalLayout->addWidget(m_cancelBtn);

    // The bars span both columns of rows 0 and 2, and the wall and the panel share row 1. Since
    // the bars have fixed heights, a taller page gives its extra height to row 1.
    gridLayout->addWidget(top, 0, 0, 1, 2);
    gridLayout->addWidget(m_TVWall, 1, 0);
    gridLayout->addWidget(rightStack, 1, 1);
    gridLayout->addWidget(bottom, 2, 0, 1, 2);
}
