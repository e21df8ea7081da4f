#pragma once

#include <QString>

class QSettings;

namespace viewpane {

// The folder of the running program; the skin folders are found from it.
QString AppDir();
// Points AppDir at another folder (a test's own run-time tree); an empty
// text returns to the program's folder. GUI thread, before widgets are built.
void SetAppDir(const QString &dir);

namespace detail {

// The path of a skin file in a skin folder; empty (a file without keys) when
// the folder was not found, so nothing is looked up elsewhere.
QString SkinFilePath(const QString &folder, const QString &fileName);
// The text of a key of a skin file, empty when absent. A value that the INI
// syntax splits at its commas comes back joined with ",", as the
// application's reader joins it.
QString SkinText(const QSettings &file, const QString &key);

} // namespace detail
} // namespace viewpane
