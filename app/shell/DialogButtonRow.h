#pragma once

class QToolButton;

// The OK and Cancel row of the password dialogs' forms: sizes the row's
// buttons from their texts (after a translation) and widens the row they lie
// in to hold them.
void FitDialogButtonTexts(QToolButton *ok, QToolButton *cancel);
