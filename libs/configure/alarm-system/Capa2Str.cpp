#include "Configure.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long long kCapaStep = 1024;
constexpr long long kCapaMaxShown = 1023;
constexpr int kCapaLastUnit = 3;
constexpr size_t kCapaTextBytes = 32;
const char kCapaUnitLetters[] = {'K', 'M', 'G', 'T'};

} // namespace

void Capa2Str(char *out, long long value, int unitIndex)
{
    if (!out)
        return;
    if (unitIndex < 0 || unitIndex > kCapaLastUnit) {
        std::snprintf(out, kCapaTextBytes, "%lld.00", value);
        return;
    }
    long long quotient = value;
    long long remembered = value;
    bool divided = false;
    while ((quotient < -kCapaMaxShown || quotient > kCapaMaxShown) && unitIndex < kCapaLastUnit) {
        remembered = quotient;
        quotient /= kCapaStep;
        ++unitIndex;
        divided = true;
    }
    // Hundredths of the last division, truncated. A division leaves a
    // quotient of at least 1 in size, which carries the sign.
    const long long hundredths = divided ? std::llabs(remembered % kCapaStep) * 100 / kCapaStep : 0;
    std::snprintf(out, kCapaTextBytes, "%lld.%02lld %cB", quotient, hundredths, kCapaUnitLetters[unitIndex]);
}
