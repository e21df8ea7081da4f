#include "DamageReports.h"

#include "AtomicFile.h"
#include "KeptReports.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>

namespace {

// The log lines of damaged files.
Q_LOGGING_CATEGORY(lcDamagedFiles, "wd.files.damaged")

// Set by a program that tells each damaged file in its own words
// (TellDamageInOwnWords): its log line is then left out here rather than
// through the logging rules, which a user's own rules override.
std::atomic<bool> g_damageToldByProgram{false};

AtomicFile::detail::KeptReports<AtomicFile::DamagedFile, AtomicFile::kKeptDamageReports> &DamageReports()
{
    static AtomicFile::detail::KeptReports<AtomicFile::DamagedFile, AtomicFile::kKeptDamageReports> reports;
    return reports;
}

} // namespace

namespace AtomicFile {

void ReportDamaged(const QString &path, const CReason &reason, const QString &keptAs)
{
    if (!g_damageToldByProgram.load()) {
        qCWarning(lcDamagedFiles).noquote()
            << QStringLiteral("File %1 cannot be read: %2; %3")
                   .arg(path, reason.English(),
                        keptAs.isEmpty() ? QStringLiteral("left in place") : QStringLiteral("kept as ") + keptAs);
    }
    DamagedFile report;
    report.path = path;
    report.reason = reason;
    report.keptAs = keptAs;
    DamageReports().Add(report);
}

QString SetAsideDamaged(const QString &path, const CReason &reason)
{
    if (FilesAreKeptAsFound()) {
        ReportDamaged(path, reason, QString());
        return QString();
    }
    const QString keptAs = SetAside(path);
    ReportDamaged(path,
                  keptAs.isEmpty() ? reason.Then(CReason(kNotMovedAside)) : reason,
                  keptAs);
    return keptAs;
}

std::uint64_t LastDamageReport()
{
    return DamageReports().Last();
}

std::vector<DamagedFile> DamageReportsSince(std::uint64_t since)
{
    return DamageReports().Since(since);
}

std::vector<DamagedFile> EachDamagedFileSince(std::uint64_t since)
{
    std::vector<DamagedFile> each;
    for (DamagedFile &report : DamageReports().Since(since)) {
        if (std::none_of(each.begin(), each.end(),
                         [&report](const DamagedFile &told) { return told.path == report.path; }))
            each.push_back(std::move(report));
    }
    return each;
}

void TellDamageInOwnWords()
{
    g_damageToldByProgram.store(true);
}

} // namespace AtomicFile
