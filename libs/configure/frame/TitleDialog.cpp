/*
 * Builds the look of the shared title-bar dialog from the skin's style sheets, and places a form
 * either in the content layout or under the title bar.
 */
#include "frame/TitleDialog.h"

#include "GlobalConfData.h"

#include <QFrame>
#include <QVBoxLayout>

namespace wdconf {
namespace {

// Presses on the title bar's 23 rows (y 0 to 22) start a drag.
const int kConfDragBandHeight = 23;

} // namespace

wdkit::TitleDialogLook ConfDialogLook()
{
    CGlobalConfData *skin = CGlobalConfData::Instance();
    const QString body = skin->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), QStringLiteral("OEMStyle.conf"));
    const QString titleBackground =
        skin->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"), QStringLiteral("OEMStyle.conf"));

    wdkit::TitleDialogLook look;
    look.windowType = Qt::Dialog;
    // The two-argument arg() replaces both markers in one pass, so a percent sign inside a skin
    // text is not taken for a marker.
    look.dialogSheet = QStringLiteral("QDialog#CTitleDialog{border:1px solid %1%2}").arg(skin->BorderColorText(), body);
    look.titleBarSheet = QStringLiteral("QFrame#titlebar{%1}QToolButton{border:0px;}").arg(titleBackground);
    look.titleMargins = QMargins(6, 1, 1, 1);
    look.closeIcon = skin->GetIconPath(QStringLiteral("close_gray"), QStringLiteral("MainWnd"));
    look.framedBody = false;
    look.dragBand = kConfDragBandHeight;
    look.mouseGoesOn = true;
    return look;
}

CTitleDialog::CTitleDialog(QWidget *parent)
    : wdkit::CTitleBarDialog(parent, ConfDialogLook())
{
}

CTitleDialog::~CTitleDialog() = default;

void CTitleDialog::PutInContent(QWidget *formWidget)
{
    contentLayout()->addWidget(formWidget);
}

// Qt stacks later siblings on top, so this has to run after setupUi() has created the form's
// widgets.
void CTitleDialog::RaiseTitleBar()
{
    if (auto *bar = findChild<QFrame *>(QStringLiteral("titlebar"), Qt::FindDirectChildrenOnly))
        bar->raise();
}

void CTitleDialog::slot_Closewindow()
{
    // hide() ends a running exec() but sets no result itself.
    setResult(QDialog::Rejected);
    hide();
}

} // namespace wdconf
