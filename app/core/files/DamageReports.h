#pragma once

#include "Reason.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The reports of damaged files, part of AtomicFile's namespace (AtomicFile.h
// includes this): a file the program could not read as what it should hold,
// moved aside or left in place, is recorded and logged here.
namespace AtomicFile {

// A file the program could not read as what it should hold.
struct DamagedFile
{
    std::uint64_t sequence = 0; // 1 for the first report of the process
    QString path;
    CReason reason;             // translated where shown, English in the log and the tools
    QString keptAs;             // where it was moved; empty: left in place
};

// Records a damaged file and writes a warning to the log. Any thread.
void ReportDamaged(const QString &path, const CReason &reason, const QString &keptAs);

// Moves a damaged file aside (SetAside) and reports it; returns where it went.
// A file that could not be moved is reported with kNotMovedAside added.
QString SetAsideDamaged(const QString &path, const CReason &reason);
inline constexpr char kNotMovedAside[] = QT_TR_NOOP("Reason.it could not be moved aside");

// Sequence number of the last report (0: none yet), and the reports after
// the one numbered since, oldest first. Only the latest kKeptDamageReports
// are kept. Any thread.
constexpr std::size_t kKeptDamageReports = 64;
std::uint64_t LastDamageReport();
std::vector<DamagedFile> DamageReportsSince(std::uint64_t since);
// The same, each file once, by its first report (a loading may meet one file
// twice: read for the groups, then for the devices).
std::vector<DamagedFile> EachDamagedFileSince(std::uint64_t since);

// For a program that tells each report in its own words: from then on the
// log's warning for it is left out, whatever logging rules are set, so that
// no file is told twice. Any thread; for the whole process.
void TellDamageInOwnWords();

} // namespace AtomicFile
