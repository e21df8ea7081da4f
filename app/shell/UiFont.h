#pragma once

#include <QString>

// Chinese text in a Latin interface font: device, channel and operator names
// come in Chinese while the interface families draw Latin only. GUI thread,
// after the QApplication is made and before the first window shows.
namespace UiFont {

// The families the language style sheets name (CLanguageManage).
inline constexpr char kLatinFamily[] = "arial";
inline constexpr char kChineseFamily[] = "Microsoft YaHei";

// An installed family that draws Simplified Chinese by itself: the style
// sheet's family, else WenQuanYi Micro Hei, else of the others one whose line
// is no taller than the application font's, a proportional one before a
// fixed-pitch one, then by name. Empty when none is installed.
QString ChineseFamily();

// Puts ChineseFamily() behind the application font's family and the style
// sheets' families, each still drawing Latin text with the face it resolves
// to (a family drawn under another name gets that name first, only once the
// name is found to draw the same face). Returns the family put behind them,
// or an empty string when there is none (Chinese text then shows as boxes).
// Calling it again changes nothing.
QString InstallChineseFallback();

} // namespace UiFont
