#pragma once

class QToolButton;

// The OK and Cancel buttons of the password dialogs' forms: sizes them from
// their texts (after a translation) and widens the row they lie in to hold
// them.
void FitDialogButtonTexts(QToolButton *ok, QToolButton *cancel);
