/*
 * Turns the damage reports that AtomicFile numbers and keeps into lines of text and, for a page
 * that has just read its files, into one warning box.
 */
#include "DamagedFiles.h"

#include "AtomicFile.h"
#include "DamagedFileLine.h"
#include "InitLanguage.h"
#include "controls/TipsDlg.h"

// Paths are compared as exact text, so only must spell them as the reports do. An empty list lets
// every report through, also when it comes from WarnFilesDamagedSince.
QStringList DamagedFileLines(std::uint64_t since, const QStringList &only)
{
    QStringList lines;
    for (const AtomicFile::DamagedFile &report : AtomicFile::EachDamagedFileSince(since)) {
        if (only.isEmpty() || only.contains(report.path))
            lines << DamagedFileLine(report);
    }
    return lines;
}

bool WarnFilesDamagedSince(QWidget *parent, std::uint64_t since, const QStringList &paths)
{
    const std::uint64_t last = AtomicFile::LastDamageReport();
    if (last == since)
        return false;
    QStringList lines = DamagedFileLines(since, paths);
    // Reports beyond those kept may have named some of them.
    const bool more = last - since > AtomicFile::kKeptDamageReports;
    // With no line to show, the box still comes when more reports were made than are kept.
    if (lines.isEmpty() && !more)
        return false;
    const QString heading = lines.size() == 1 && !more
                                ? Tr("System.This file could not be read, and what it holds is not shown:")
                                : Tr("System.These files could not be read, and what they hold is not shown:");
    if (more)
        lines << Tr("System.More files than can be listed; see the log");
    TipsDlg::Warn(parent, heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    return true;
}
