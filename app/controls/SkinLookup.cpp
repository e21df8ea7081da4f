/*
 * Keeps one process-wide atomic pointer to the installed lookup; Current dereferences it, or a
 * function-static base object whose answers are the neutral defaults.
 */
#include "SkinLookup.h"

#include <atomic>

namespace {

std::atomic<const CSkinLookup *> g_current{nullptr};

} // namespace

CSkinLookup::~CSkinLookup() = default;

QString CSkinLookup::UIStyleSheet(const QString &, const QString &) const
{
    return QString();
}

QString CSkinLookup::IconPath(const QString &, const QString &) const
{
    return QString();
}

QString CSkinLookup::BorderColorText() const
{
    // The colour a missing or malformed colour key gives.
    return QStringLiteral("rgb(10,10,10);");
}

const CSkinLookup &CSkinLookup::Current()
{
    // Loaded once, so the null test and the dereference use the same pointer.
    const CSkinLookup *lookup = g_current.load();
    static const CSkinLookup fallback;
    return lookup ? *lookup : fallback;
}

void CSkinLookup::SetCurrent(const CSkinLookup *lookup)
{
    g_current.store(lookup);
}
