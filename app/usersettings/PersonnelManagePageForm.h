/*
 * Builds the widget tree of a page and keeps a raw pointer to each widget and layout that the page
 * works with. setupUi creates everything from the outside in: a fixed-width tree column, then a
 * right-hand column that stacks a card slot, the edit grid and the button bar. Small private
 * helpers create, name and style the repeated widgets, and two of them also place the widget, so
 * the layout they use has to exist first. The pointers are null until setupUi has run. The widgets
 * belong to the page through Qt parenting, so nothing here deletes them.
 */
#pragma once

#include "PictureButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

// The form of the users page: the device tree column on the left; on the
// right the card area, the edit panel and the button bar.
class Ui_CPersonnelManagePage
{
public:
    // Root layout of the page; its two items are Options and widget, from left to right.
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QWidget *Options = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QWidget *m_backImage = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QTreeView *m_deviceTree = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    // Slot above the edit panel. It is created empty, and nothing in this class adds to it.
    QVBoxLayout *verticalLayout_4 = nullptr;
    QWidget *m_editWidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *m_lbPic = nullptr;
    // Sits directly under the picture in the same grid cell, apart from the button bar that holds
    // m_btnEdit.
    CPictureButton *m_btnEdit_2 = nullptr;
    QLabel *m_lbUserName = nullptr;
    QLineEdit *m_editUserName = nullptr;
    QLabel *m_lbPassword = nullptr;
    QLineEdit *m_edPassword = nullptr;
    QLabel *m_lbPasswordRedefine = nullptr;
    QLineEdit *m_edPasswordCheck = nullptr;
    QLabel *m_lbType = nullptr;
    QComboBox *m_cmbUserType = nullptr;
    QLabel *m_lbphone = nullptr;
    QLineEdit *m_editPhone = nullptr;
    QLabel *m_lbPower = nullptr;
    // The eight checkable buttons from here to m_btnDeviceMag fill two grid rows of four. Each
    // holds its own on or off state, and this class puts them in no exclusive group, so several
    // can be checked at once.
    CPictureButton *m_btnMonitor = nullptr;
    CPictureButton *m_btnPlayback = nullptr;
    CPictureButton *m_btnPtz = nullptr;
    CPictureButton *m_btnBackUp = nullptr;
    CPictureButton *m_btnAlarm = nullptr;
    CPictureButton *m_btnEmap = nullptr;
    CPictureButton *m_btnDecod = nullptr;
    CPictureButton *m_btnDeviceMag = nullptr;
    QWidget *bottom = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QToolButton *m_btnUpdate = nullptr;
    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnEdit = nullptr;
    QToolButton *m_btnOk = nullptr;
    QToolButton *m_btnCancel = nullptr;

    // Meant to run once per page, before any member is used: a widget accepts only one layout, so
    // a second call on the same page could not install a new root.
    void setupUi(QWidget *page)
    {
        // A name set by the caller is kept, so style rules or lookups based on it still work.
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("CPersonnelManagePage"));
        page->resize(909, 688);
        horizontalLayout_2 = new QHBoxLayout(page);
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

        Options = Named(new QWidget(page), "Options");
        // With this column fixed, the right-hand side takes all the change when the page is
        // resized: at the initial width of 909 it gets 909 - 210 = 699.
        Options->setFixedWidth(210);
        verticalLayout_5 = new QVBoxLayout(Options);
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        m_backImage = Named(new QWidget(Options), "m_backImage");
        verticalLayout_2 = new QVBoxLayout(m_backImage);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(2, 0, 2, 2);
        m_deviceTree = Named(new QTreeView(m_backImage), "m_deviceTree");
        m_deviceTree->header()->setDefaultSectionSize(0);
        verticalLayout_2->addWidget(m_deviceTree);
        verticalLayout_5->addWidget(m_backImage);
        horizontalLayout_2->addWidget(Options);

        widget = Named(new QWidget(page), "widget");
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout_4 = new QVBoxLayout();
        // Added first so that it lies above the edit panel. The panel (166) and the bar (36) have
        // fixed heights, so cards placed here get the rest: 688 - 166 - 36 = 486 at the initial
        // size.
        verticalLayout->addLayout(verticalLayout_4);

        m_editWidget = Named(new QWidget(widget), "m_editWidget");
        m_editWidget->setFixedHeight(166);
        gridLayout_2 = new QGridLayout(m_editWidget);
        // The style's top margin is read back and kept; only left, right and bottom are replaced.
        const QMargins grid = gridLayout_2->contentsMargins();
        gridLayout_2->setContentsMargins(25, grid.top(), 25, 12);
        verticalLayout_3 = new QVBoxLayout();
        const QMargins column = verticalLayout_3->contentsMargins();
        verticalLayout_3->setContentsMargins(column.left(), column.top(), column.right(), 1);
        m_lbPic = Named(new QLabel(m_editWidget), "m_lbPic");
        // The 3-pixel border is drawn inside this size, leaving 70 by 79 for the picture.
        m_lbPic->setFixedSize(76, 85);
        QFont small = m_lbPic->font();
        small.setPointSize(8);
        m_lbPic->setFont(small);
        m_lbPic->setStyleSheet(QStringLiteral("border:3px solid gray"));
        verticalLayout_3->addWidget(m_lbPic);
        m_btnEdit_2 = Named(new CPictureButton(m_editWidget), "m_btnEdit_2");
        m_btnEdit_2->setFixedWidth(76);
        m_btnEdit_2->setMinimumHeight(20);
        verticalLayout_3->addWidget(m_btnEdit_2);
        // Spans rows 0 to 4, so the picture column runs beside all the fields and both button
        // rows.
        gridLayout_2->addLayout(verticalLayout_3, 0, 0, 5, 1);

        m_lbUserName = Caption(m_editWidget, "m_lbUserName");
        m_lbUserName->setMaximumWidth(150);
        gridLayout_2->addWidget(m_lbUserName, 0, 1);
        // The limit of 16 also cuts longer text set from code, not just typed text. The field
        // spans columns 2 and 3, above two 76-wide buttons in rows 3 and 4.
        m_editUserName = Edit(m_editWidget, "m_editUserName", 16);
        m_editUserName->setFixedWidth(156);
        gridLayout_2->addWidget(m_editUserName, 0, 2, 1, 2);
        m_lbPassword = Caption(m_editWidget, "m_lbPassword");
        gridLayout_2->addWidget(m_lbPassword, 0, 4);
        m_edPassword = Edit(m_editWidget, "m_edPassword", 32);
        m_edPassword->setFixedWidth(156);
        m_edPassword->setEchoMode(QLineEdit::Password);
        gridLayout_2->addWidget(m_edPassword, 0, 6);
        m_lbPasswordRedefine = Caption(m_editWidget, "m_lbPasswordRedefine");
        m_lbPasswordRedefine->setMaximumHeight(18);
        gridLayout_2->addWidget(m_lbPasswordRedefine, 1, 4);
        // Same limit of 32 as m_edPassword; with a smaller one a long password could never be
        // repeated in full.
        m_edPasswordCheck = Edit(m_editWidget, "m_edPasswordCheck", 32);
        m_edPasswordCheck->setMaximumWidth(156);
        m_edPasswordCheck->setEchoMode(QLineEdit::Password);
        gridLayout_2->addWidget(m_edPasswordCheck, 1, 6);
        m_lbType = Caption(m_editWidget, "m_lbType");
        gridLayout_2->addWidget(m_lbType, 2, 1);
        m_cmbUserType = Named(new QComboBox(m_editWidget), "m_cmbUserType");
        m_cmbUserType->setMaximumWidth(156);
        m_cmbUserType->setContextMenuPolicy(Qt::NoContextMenu);
        gridLayout_2->addWidget(m_cmbUserType, 2, 2, 1, 2);
        m_lbphone = Caption(m_editWidget, "m_lbphone");
        gridLayout_2->addWidget(m_lbphone, 2, 4);
        m_editPhone = Edit(m_editWidget, "m_editPhone", 16);
        m_editPhone->setFixedWidth(156);
        gridLayout_2->addWidget(m_editPhone, 2, 6);
        m_lbPower = Caption(m_editWidget, "m_lbPower");
        m_lbPower->setMaximumHeight(23);
        gridLayout_2->addWidget(m_lbPower, 3, 1);
        // Columns 2, 3, 4 and 6 are used because the fields above sit in 4 and 6; column 5 holds
        // no widget.
        m_btnMonitor = Right(m_editWidget, "m_btnMonitor", 3, 2);
        m_btnPlayback = Right(m_editWidget, "m_btnPlayback", 3, 3);
        m_btnPtz = Right(m_editWidget, "m_btnPtz", 3, 4);
        m_btnBackUp = Right(m_editWidget, "m_btnBackUp", 3, 6);
        m_btnAlarm = Right(m_editWidget, "m_btnAlarm", 4, 2);
        m_btnEmap = Right(m_editWidget, "m_btnEmap", 4, 3);
        m_btnDecod = Right(m_editWidget, "m_btnDecod", 4, 4);
        m_btnDeviceMag = Right(m_editWidget, "m_btnDeviceMag", 4, 6);
        verticalLayout->addWidget(m_editWidget);

        bottom = Named(new QWidget(widget), "bottom");
        bottom->setFixedHeight(36);
        horizontalLayout = new QHBoxLayout(bottom);
        const QMargins bar = horizontalLayout->contentsMargins();
        // 36 high less 6 above and 6 below leaves 24, exactly the height BarButton gives its
        // buttons. Change the three numbers together.
        horizontalLayout->setContentsMargins(bar.left(), 6, bar.right(), 6);
        // The expanding spacer comes first and takes the spare width, which pushes the buttons to
        // the right edge.
        horizontalLayout->addItem(new QSpacerItem(50, 15, QSizePolicy::Expanding, QSizePolicy::Minimum));
        m_btnUpdate = BarButton(bottom, "m_btnUpdate");
        m_btnAdd = BarButton(bottom, "m_btnAdd");
        m_btnDelete = BarButton(bottom, "m_btnDelete");
        m_btnEdit = BarButton(bottom, "m_btnEdit");
        m_btnOk = BarButton(bottom, "m_btnOk");
        m_btnCancel = BarButton(bottom, "m_btnCancel");
        verticalLayout->addWidget(bottom);
        horizontalLayout_2->addWidget(widget);
        retranslateUi(page);
    }

    // Sets the window title only; captions and buttons get no text from this class.
    void retranslateUi(QWidget *page) { page->setWindowTitle(QStringLiteral("Form")); }

private:
    // Returns its argument with the concrete type kept, so a widget can be created, named and
    // stored in one expression.
    template <class W>
    static W *Named(W *w, const char *name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    static QLabel *Caption(QWidget *parent, const char *name)
    {
        QLabel *label = Named(new QLabel(parent), name);
        label->setStyleSheet(QStringLiteral("color:rgb(175, 175, 175)"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }
    static QLineEdit *Edit(QWidget *parent, const char *name, int maxLength)
    {
        QLineEdit *edit = Named(new QLineEdit(parent), name);
        edit->setMaxLength(maxLength);
        // Turns off the right-click menu only; keyboard editing is unaffected.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        return edit;
    }
    // Not static, because it places the button in gridLayout_2, which must be created before the
    // first call.
    CPictureButton *Right(QWidget *parent, const char *name, int row, int column)
    {
        CPictureButton *button = Named(new CPictureButton(parent), name);
        button->setCheckable(true);
        button->setFixedSize(76, 20);
        gridLayout_2->addWidget(button, row, column);
        return button;
    }
    // Appends to horizontalLayout, so the order of the calls is the order of the buttons from left
    // to right.
    QToolButton *BarButton(QWidget *parent, const char *name)
    {
        QToolButton *button = Named(new QToolButton(parent), name);
        button->setFixedSize(100, 24);
        horizontalLayout->addWidget(button);
        return button;
    }
};
