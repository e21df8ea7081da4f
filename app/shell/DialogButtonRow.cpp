/*
 * Builds an OK and Cancel row for a form and refits such a row when its texts change.
 */
#include "DialogButtonRow.h"

#include "DialogButtonStyle.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

// Sets ok and cancel to the new buttons; Qt's parent chain from body owns them, so callers must
// not delete them.
void AddDialogButtonRow(QWidget *body, const QRect &geometry, QToolButton *&ok, QToolButton *&cancel)
{
    auto *buttons = new QWidget(body);
    buttons->setObjectName(QStringLiteral("layoutWidget1"));
    buttons->setGeometry(geometry);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes the spare width and keeps both buttons at the trailing end.
    row->addItem(new QSpacerItem(58, 34, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ok = new QToolButton(buttons);
    ok->setObjectName(QStringLiteral("m_OKBtn"));
    cancel = new QToolButton(buttons);
    cancel->setObjectName(QStringLiteral("m_CancelBtn"));
    for (QToolButton *button : {ok, cancel}) {
        button->setMinimumSize(81, 31);
        button->setStyleSheet(DialogButtonStyleSheet(false));
        row->addWidget(button);
    }
}

// The row comes last because its width depends on the fitted buttons; it is found as ok's parent,
// so a null ok skips it.
void FitDialogButtonTexts(QToolButton *ok, QToolButton *cancel)
{
    FitDialogButton(ok);
    FitDialogButton(cancel);
    if (ok)
        FitDialogButtonRow(ok->parentWidget());
}
