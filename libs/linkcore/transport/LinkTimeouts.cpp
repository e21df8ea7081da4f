/*
 * Supplies the time bounds of a connection and the clock they are judged by. GetLinkTimeouts
 * returns a test's override if one is set, and otherwise reads each bound from the environment,
 * falling back to the default in LinkTimeouts. The result is a copy, so later changes do not reach
 * a connection that has already taken its bounds.
 */
#include "transport/LinkTimeouts.h"

#include "Log.h"

#include <conveyor/CvClock.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

constexpr long kLinkBoundMin_ms = 100;
constexpr long kLinkBoundMax_ms = 3600 * 1000;

std::mutex g_linkTimeoutsMutex;
bool g_linkTimeoutsOverridden = false;
LinkTimeouts g_linkTimeoutsOverride;

// One per bound: a refused value is told once, not at every connection.
int LinkBoundFromEnvironment(const char *name, int fallback, std::atomic<bool> &told)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "5000" is taken, while "5000ms" stops at the "m" and "50"
    // is below the minimum. A number too large for long comes back from strtol as its limit, which
    // the range test refuses too.
    if (*end != '\0' || value < kLinkBoundMin_ms || value > kLinkBoundMax_ms) {
        if (!told.exchange(true))
            LcLog("%s is not a number of milliseconds from %ld to %ld; %d is used", name, kLinkBoundMin_ms,
                  kLinkBoundMax_ms, fallback);
        return fallback;
    }
    return static_cast<int>(value);
}

LinkTimeouts LoadLinkTimeouts()
{
    // Static, so that the flags outlast the call and each variable has its own single message.
    static std::atomic<bool> toldSendStall{false}, toldFrameWait{false}, toldAnswerSilence{false};
    LinkTimeouts timeouts;
    timeouts.sendStall_ms = LinkBoundFromEnvironment("WD_LINK_SEND_STALL_MS", timeouts.sendStall_ms, toldSendStall);
    timeouts.frameWait_ms = LinkBoundFromEnvironment("WD_LINK_FRAME_WAIT_MS", timeouts.frameWait_ms, toldFrameWait);
    timeouts.answerSilence_ms =
        LinkBoundFromEnvironment("WD_LINK_ANSWER_SILENCE_MS", timeouts.answerSilence_ms, toldAnswerSilence);
    return timeouts;
}

} // namespace

LinkTimeouts GetLinkTimeouts()
{
    {
        std::lock_guard<std::mutex> lock(g_linkTimeoutsMutex);
        if (g_linkTimeoutsOverridden)
            return g_linkTimeoutsOverride;
    }
    return LoadLinkTimeouts();
}

void SetLinkTimeoutsForTest(const LinkTimeouts *timeouts)
{
    std::lock_guard<std::mutex> lock(g_linkTimeoutsMutex);
    g_linkTimeoutsOverridden = timeouts != nullptr;
    // Copied, so the caller's struct may go away after the call.
    if (timeouts)
        g_linkTimeoutsOverride = *timeouts;
}

// One clock for the bounds and for the connection's checks that judge them.
int64_t LinkNowMs()
{
    // PartialSince_ms is stamped with this clock too, so the two times can be subtracted.
    return CvNowMs();
}

void SetLinkClockForTest(int64_t (*now)())
{
    CvSetClockForTest(now);
}
