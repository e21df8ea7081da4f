/*
 * Builds the e-map control panel from fixed pixel positions: a cross of pan buttons above a
 * vertical zoom slider with a button at each end. setupUi creates the children on the caller's
 * widget, which owns them, then sets the texts and connects slots by name.
 */
#include "ContralPanelForm.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace {

// The panel becomes the button's parent and deletes it. Without a focus policy a click leaves the
// keyboard focus where it was.
QToolButton *ContralPanelButton(QWidget *panel, const char *name, const QRect &geometry, const char *picture)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    QIcon icon;
    icon.addFile(QString::fromLatin1(picture), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(icon);
    return button;
}

} // namespace

void Ui_ContralPanel::setupUi(QWidget *ContralPanel)
{
    // A name the caller has already given the widget is kept.
    if (ContralPanel->objectName().isEmpty())
        ContralPanel->setObjectName(QStringLiteral("ContralPanel"));
    ContralPanel->resize(56, 218);
    ContralPanel->setStyleSheet(QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                                               "QToolButton:pressed{border-style:inset;}"));
    up = ContralPanelButton(ContralPanel, "up", QRect(20, 0, 16, 16), ":/images/up.png");
    down = ContralPanelButton(ContralPanel, "down", QRect(20, 40, 16, 16), ":/images/down.png");
    left = ContralPanelButton(ContralPanel, "left", QRect(10, 20, 16, 16), ":/images/left.png");
    right = ContralPanelButton(ContralPanel, "right", QRect(30, 20, 16, 16), ":/images/right.png");
    slider = new QSlider(ContralPanel);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setGeometry(QRect(18, 72, 21, 131));
    slider->setStyleSheet(QStringLiteral("QSlider::groove\n{\n    width: 10px;\n    background-image:url(:/images/groove.png);\n"
                                         "\tmargin: 3px;\n}\n\nQSlider::handle\n{\n\tborder-image: url(:/images/block.png);\n"
                                         "    width: 20px;\n\theight:9px;\n    margin: 0px -3;\n}"));
    slider->setOrientation(Qt::Vertical);
    // Created after the slider so that they lie on top where they overlap: the slider covers y 72
    // to 202, larger 59 to 74 and smaller 200 to 215.
    smaller = ContralPanelButton(ContralPanel, "smaller", QRect(20, 200, 16, 16), ":/images/smaller.png");
    larger = ContralPanelButton(ContralPanel, "larger", QRect(20, 59, 16, 16), ":/images/larger.png");
    retranslateUi(ContralPanel);
    // Matches slots to children by object name, so it must follow the creation and naming of the
    // children.
    QMetaObject::connectSlotsByName(ContralPanel);
}

void Ui_ContralPanel::retranslateUi(QWidget *ContralPanel)
{
    ContralPanel->setWindowTitle(QCoreApplication::translate("ContralPanel", "Form"));
    // Empty texts leave the buttons showing their icons only.
    for (QToolButton *button : {up, down, left, right, smaller, larger})
        button->setText(QString());
}
