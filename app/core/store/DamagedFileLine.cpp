/*
 * Chooses the sentence by whether keptAs is empty, and translates the reason separately before
 * inserting it.
 */
#include "DamagedFileLine.h"

#include "InitLanguage.h"

QString DamagedFileLine(const AtomicFile::DamagedFile &report)
{
    return report.keptAs.isEmpty()
        ? Tr("System.%1: %2, left as it is").arg(report.path, Tr(report.reason))
        : Tr("System.%1: %2, kept as %3").arg(report.path, Tr(report.reason), report.keptAs);
}
