#pragma once

#include <QPalette>
#include <QString>

class QApplication;

// The application's look from the run-time tree's skin: the style sheet
// Resources/Style.conf and the palette of group APP_PALETTE of OEMStyle.conf,
// which colours what no style rule reaches (plain buttons, frames, links).
// GUI thread.
namespace AppStyle {

// The style sheet's text, its pictures named inside the Resources folder;
// empty when the file cannot be read.
QString StyleSheet();
// The skin's palette over the given one; roles the skin lacks stay as given.
QPalette Palette(const QPalette &base);
// Sets both on the application, whose style draws disabled icons faded.
void Apply(QApplication &app);

} // namespace AppStyle
