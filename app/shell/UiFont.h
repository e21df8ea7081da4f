#pragma once

#include <QString>
#include <QStringList>

// The faces the program draws with. MatchFontsInEnglish() first in main;
// then Chinese text in a Latin interface font: device, channel and operator
// names come in Chinese while the interface families draw Latin only. GUI
// thread, after the QApplication is made and before the first window shows.
namespace UiFont {

// Has fontconfig match fonts for English and name them in English in this
// process, whatever the desktop's language (LANG, LC_ALL, LC_CTYPE or
// FC_LANG): a family then resolves to the face it has under C.UTF-8, and a
// family is listed, and found, by its English name. fontconfig reads its
// languages once per process, FC_LANG first: the variable is set for that
// read only, so the programs this one starts see the environment as it was.
// Call it first in main, before the application object and any font. False,
// with a warning, when fontconfig had read its languages before.
bool MatchFontsInEnglish();

// The families the language style sheets name (CLanguageManage).
inline constexpr char kLatinFamily[] = "arial";
inline constexpr char kChineseFamily[] = "Microsoft YaHei";

// The installed families that draw Simplified Chinese by themselves, ranked:
// one whose line is no taller than the application font's first, a
// proportional one before a fixed-pitch one, then by name.
QStringList RankedChineseFamilies();

// An installed family that draws Simplified Chinese by itself: the style
// sheet's family, else WenQuanYi Micro Hei, else the first of
// RankedChineseFamilies(). Empty when none is installed.
QString ChineseFamily();

// Puts ChineseFamily() behind the application font's family and the style
// sheets' families, each still drawing Latin text with the face it resolves
// to (a family drawn under another name gets that name first, only once the
// name is found to draw the same face). Returns the family put behind them,
// or an empty string when there is none (Chinese text then shows as boxes).
// Calling it again changes nothing.
QString InstallChineseFallback();

} // namespace UiFont
