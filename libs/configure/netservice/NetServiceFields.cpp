#include "NetServiceFields.h"

#include "PageHelpers.h"
#include "XType.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

void NsFieldShow(QLineEdit *edit, const void *field, int fieldBytes)
{
    edit->setText(ConfFieldText(field, fieldBytes));
}

void NsFieldStore(void *field, int fieldBytes, const QString &text)
{
    // Compared as shown, so a field holding bytes that are not UTF-8 goes
    // back as fetched when the operator left it alone.
    if (text != ConfFieldText(field, fieldBytes))
        CXType(field, XT_UTF8, fieldBytes, nullptr).SetValue(text);
}

QString NsFieldAddress(const uint8_t address[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

QWidget *NsFormWidget(QWidget *dialog, const char *dialogName, int width, int height)
{
    dialog->setObjectName(QLatin1String(dialogName));
    dialog->resize(width, height);
    auto *widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    return widget;
}

QGridLayout *NsFormGrid(std::initializer_list<std::pair<QWidget *, QWidget *>> rows)
{
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(r.first, row, 0);
        grid->addWidget(r.second, row, 1);
        ++row;
    }
    return grid;
}

QHBoxLayout *NsFormButtons(QWidget *form, QPushButton *&save, QPushButton *&cancel)
{
    save = ConfNamed(new QPushButton(QStringLiteral("OK"), form), "m_save_btn");
    cancel = ConfNamed(new QPushButton(QStringLiteral("Cancel"), form), "m_cancel_btn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    return buttons;
}

void NsFormColumn(QWidget *form, QLayout *fields, QLayout *buttons)
{
    auto *column = new QVBoxLayout(form);
    column->addLayout(fields);
    column->addStretch(1);
    column->addLayout(buttons);
}

void NsFormButtonTexts(QPushButton *save, QPushButton *cancel)
{
    save->setText(ConfTr(QT_TR_NOOP("OK")));
    cancel->setText(ConfTr(QT_TR_NOOP("Cancel")));
}

void NsFormTexts(std::initializer_list<std::pair<QLabel *, const char *>> labels)
{
    for (const auto &l : labels)
        l.first->setText(ConfTr(l.second));
}

void NsCloudFormSetup(QWidget *form, const NsCloudFormNames &names, const NsCloudFormWidgets &widgets)
{
    widgets.enableLabel = ConfMake<QLabel>(form, "m_enable_lb");
    widgets.enable = ConfMake<QCheckBox>(form, "m_enable_checkbox");
    widgets.serverLabel = ConfMake<QLabel>(form, names.serverLabel);
    widgets.server = ConfMake<QLineEdit>(form, names.server);
    widgets.portLabel = ConfMake<QLabel>(form, names.portLabel);
    widgets.port = ConfMake<QSpinBox>(form, names.port);
    widgets.port->setMinimumSize(names.portMinimumWidth, 20);
    widgets.portRange = ConfNamed(new QLabel(QStringLiteral("[1-65535]"), form), "label");
    widgets.idLabel = ConfMake<QLabel>(form, "m_devid_lb");
    widgets.id = ConfMake<QLineEdit>(form, "m_devid_le");
    auto *grid = new QGridLayout;
    grid->addWidget(widgets.enableLabel, 0, 0);
    grid->addWidget(widgets.enable, 0, 1);
    grid->addWidget(widgets.serverLabel, 1, 0);
    grid->addWidget(widgets.server, 1, 1, 1, 2);
    grid->addWidget(widgets.portLabel, 2, 0);
    grid->addWidget(widgets.port, 2, 1);
    grid->addWidget(widgets.portRange, 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    grid->addWidget(widgets.idLabel, 3, 0);
    grid->addWidget(widgets.id, 3, 1, 1, 2);
    NsFormColumn(form, grid, NsFormButtons(form, widgets.save, widgets.cancel));
}

} // namespace wdconf
