// Test controls built into a copy of the play plug-in: its sound goes to the
// sinks a test gives, and its sound thread starts without a stream.
#include "SoundOut.h"

#define WD_SOUND_HOOK extern "C" __attribute__((visibility("default")))

WD_SOUND_HOOK void WdTestSound_Play(const playdeck::SoundSinkFactory *factory, long shutdown_wait_ms,
                                    unsigned long port)
{
    playdeck::CSoundOut &out = playdeck::CSoundOut::Instance();
    out.SetSinkFactory(*factory);
    out.SetShutdownWait(std::chrono::milliseconds(shutdown_wait_ms));
    out.PlayExclusive(port);
}

WD_SOUND_HOOK int WdTestSound_ThreadEnded()
{
    return playdeck::CSoundOut::Instance().ThreadEnded() ? 1 : 0;
}
