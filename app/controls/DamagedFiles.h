#pragma once

#include <QStringList>

#include <cstdint>

class QWidget;

// The operator's files found damaged since the report numbered since
// (AtomicFile::LastDamageReport before they were read), each once, a line
// each: its path, why, and whether it was left as it is or where it was kept.
// Only those of the paths in only, when it names any.
QStringList DamagedFileLines(std::uint64_t since, const QStringList &only = {});

// After a page read files of the operator's, in the session: tells the
// operator, in the program's message box over parent, of those of them
// found damaged since the report numbered since, whose content the page
// does not show. No box when none was. Returns whether one was shown.
bool WarnFilesDamagedSince(QWidget *parent, std::uint64_t since, const QStringList &paths);
