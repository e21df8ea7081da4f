/*
 * Fits both buttons first, then the row around them, found as ok's parent.
 */
#include "DialogButtonTexts.h"

#include "DialogButtonStyle.h"

#include <QToolButton>
#include <QWidget>

void FitDialogButtonTexts(QToolButton *ok, QToolButton *cancel)
{
    FitDialogButton(ok);
    FitDialogButton(cancel);
    if (ok)
        FitDialogButtonRow(ok->parentWidget());
}
