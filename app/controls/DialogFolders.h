#pragma once

#include <QString>

// The folder a file or folder dialog opens in: the one the operator last
// chose from for the same purpose in this run, else the folder a field
// already names, else the operator's home; never the program's working
// folder. GUI thread.
namespace DialogFolders {

// purpose: a fixed name of what the dialog picks ("map picture"); current:
// a path the field holds now, or empty.
QString StartIn(const char *purpose, const QString &current = QString());
// Keeps the folder of a chosen file, or a chosen folder itself, for the
// purpose; an empty path (cancelled) keeps nothing.
void Chosen(const char *purpose, const QString &path, bool isFolder);

} // namespace DialogFolders
