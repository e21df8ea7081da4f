#pragma once

#include "TitleBarDialog.h"

namespace wdconf {

// Base of the library's framed dialogs: the title-bar dialog in the library's
// skin. A derived dialog adds the top widget of its form to contentLayout()
// and runs with exec(): 1 after OK, 0 after Cancel or the close button. A
// left press on the title bar (local y 0 to 22) drags the dialog; the mouse
// events go on to the dialog's own handlers. GUI thread.
class CTitleDialog : public wdkit::CTitleBarDialog
{
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget *parent = nullptr);
    ~CTitleDialog() override;

    // The content area's layout: no margins, no spacing.
    QVBoxLayout *contentLayout() const { return bodyLayout(); }

public slots:
    // Hides the dialog; a running exec() returns 0, as after Cancel.
    void slot_Closewindow() override;

protected:
    // Sets a Designer form up on the dialog, which takes the form's name in
    // place of its own, and puts the form's top widget, "widget", into the
    // content area.
    template <class Form>
    void SetUpForm(Form &form)
    {
        setObjectName(QString());
        form.setupUi(this);
        PutInContent(form.widget);
    }
    // The same for a form whose widgets lie at fixed places on the dialog
    // itself: the title bar and its close button stay above them.
    template <class Form>
    void SetUpPlacedForm(Form &form)
    {
        setObjectName(QString());
        form.setupUi(this);
        RaiseTitleBar();
    }

private:
    void PutInContent(QWidget *formWidget);
    void RaiseTitleBar();
};

// The look of the library's title-bar dialogs, from its skin.
wdkit::TitleDialogLook ConfDialogLook();

} // namespace wdconf
