#pragma once

#include <QRect>

class QToolButton;
class QWidget;

// The OK and Cancel row of the password dialogs: "layoutWidget1" at geometry
// inside body, a spacer, then "m_OKBtn" and "m_CancelBtn" (at least 81 x 31,
// the dialog button style). The buttons are returned through ok and cancel.
void AddDialogButtonRow(QWidget *body, const QRect &geometry, QToolButton *&ok, QToolButton *&cancel);

// Sizes the row's buttons from their texts (after a translation) and widens
// the row to hold them.
void FitDialogButtonTexts(QToolButton *ok, QToolButton *cancel);
