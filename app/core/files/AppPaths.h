#pragma once

#include <QString>

// The application's folders, all found relative to the program's own folder:
// <app dir>/../User, ../Resources, ../Language, ../log, <app dir>/SDK, <app dir>/plugins.
// Tests point the whole application at a temporary tree with SetAppDir.
class CAppPaths
{
public:
    // The program's folder; the folder of the running executable unless set.
    static QString AppDir();
    // Overrides the program's folder (an empty text restores the default).
    static void SetAppDir(const QString &dir);

    static QString UserDir();        // <app dir>/../User
    static QString ResourcesDir();   // <app dir>/../Resources
    static QString LanguageDir();    // <app dir>/../Language
    static QString LogDir();         // <app dir>/../log: the diagnostic log
    static QString SdkDir();         // <app dir>/SDK
    static QString PluginsDir();     // <app dir>/plugins
    static QString GlobalConfigFile(); // <app dir>/../User/Config.ini

    // The folder name for an operator: the lower-cased user name. Returns false
    // (and leaves out untouched) when the name cannot be a folder name: empty,
    // a path separator, a leading dot, "." or "..".
    static bool UserFolderName(const QString &user, QString *out);

    // The path of an operator's folder under UserDir(), or an empty text when
    // the name is not usable. A folder that differs only in case is renamed to
    // the lower-cased name. The folder is created when create is true (as
    // MakePrivateUserFolder does).
    static QString UserFolder(const QString &user, bool create = false);

    // Makes folder (an operator's folder, or UserDir() itself) when missing,
    // and makes it and UserDir() owner-only (0700): they hold the operators'
    // files and settings. False when the folder is not there afterwards.
    // While files are kept as found (AtomicFile::FilesKeptAsFound) nothing
    // is made and no mode changes.
    static bool MakePrivateUserFolder(const QString &folder);
};
