#pragma once

#include "TitleBarDialog.h"

// Base of the program's framed dialogs: the title-bar dialog in the program's
// skin. A left press on the title bar or in the top rows of the body (local
// y below 50) drags it; the mouse events stop here.
//
// Derived dialogs add their content to bodyLayout().
class CTitleDialog : public wdkit::CTitleBarDialog
{
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget *parent = nullptr);
    ~CTitleDialog() override;
};
