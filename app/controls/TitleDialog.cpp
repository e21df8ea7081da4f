/*
 * Gives the shared title-bar dialog the program's look: style sheets, margins, close icon and drag
 * behaviour are gathered into one struct and passed to the base constructor.
 */
#include "controls/TitleDialog.h"

#include "GlobalAppData.h"

namespace {

// Presses above this row (title bar plus the top rows of the body) start a drag.
const int kDialogDragBandY = 50;

// Reads the skin anew for each dialog, so a changed skin shows in dialogs made afterwards.
wdkit::TitleDialogLook AppDialogLook()
{
    const CGlobalAppData *skin = CGlobalAppData::Instance();
    const QString border = skin->Skin().borderColorText;
    const QString popBackground =
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"), CAppSkin::kOemStyleFile);

    wdkit::TitleDialogLook look;
    look.windowType = Qt::Window;
    // The selectors name an object, so the border does not spread to child widgets. Filling both
    // places with one arg call leaves a percent sign inside the skin text from being taken as a
    // placeholder.
    look.dialogSheet =
        QStringLiteral("QDialog#CTitleDialog{border: 1px solid %1;border-radius:1px;%2}").arg(border, popBackground);
    look.bodySheet = QStringLiteral("QFrame#background{border: 1px solid %1;border-top:0px;"
                                    "border-bottom-left-radius:0px;border-bottom-right-radius:0px;%2}")
                         .arg(border, popBackground);
    look.titleBarSheet =
        QStringLiteral("QFrame#titlebar{border: 0px outset gray;border-bottom: 0px solid #cccccc;"
                       "border-top-left-radius:0px;border-top-right-radius:0px;%1}"
                       "QToolButton{border:0px;border-radius:3px;}"
                       "QToolButton:hover{border:1px solid #cccccc;}")
            .arg(skin->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_POPBKGround"), CAppSkin::kOemStyleFile));
    look.titleMargins = QMargins(6, 1, 1, 2);
    look.closeIcon = skin->GetIconPath(QStringLiteral("close_gray"), QStringLiteral("MainWnd"));
    look.framedBody = true;
    look.dragBand = kDialogDragBandY;
    look.mouseGoesOn = false;
    return look;
}

} // namespace

CTitleDialog::CTitleDialog(QWidget *parent)
    : wdkit::CTitleBarDialog(parent, AppDialogLook())
{
}

CTitleDialog::~CTitleDialog() = default;
