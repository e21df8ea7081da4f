/*
 * Remembers the folder last chosen for each purpose while the program runs, and offers it again
 * only if it still exists.
 */
#include "DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

QHash<QString, QString> &DialogFoldersChosen()
{
    static QHash<QString, QString> chosen;
    return chosen;
}

} // namespace

QString DialogFolders::StartIn(const char *purpose, const QString &current)
{
    const QString last = DialogFoldersChosen().value(QLatin1String(purpose));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // A field that holds a file's path fails this test, and the dialog then opens in the home
    // folder.
    if (!current.isEmpty() && QFileInfo(current).isDir())
        return QFileInfo(current).absoluteFilePath();
    return QDir::homePath();
}

void DialogFolders::Chosen(const char *purpose, const QString &path, bool isFolder)
{
    if (path.isEmpty())
        return;
    // Stored as an absolute path, so a later change of working folder does not matter.
    const QFileInfo chosen(path);
    DialogFoldersChosen().insert(QLatin1String(purpose),
                                 isFolder ? chosen.absoluteFilePath() : chosen.absolutePath());
}
