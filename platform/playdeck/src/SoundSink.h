// Where one port's sound goes: the machine's audio output, or in tests a sink
// that keeps what it is given.
#ifndef WD_PLAYDECK_SOUNDSINK_H
#define WD_PLAYDECK_SOUNDSINK_H

#include <cstddef>
#include <functional>
#include <memory>

namespace playdeck {

// 8,000 Hz mono signed 16-bit PCM, the rate of the devices' sound. Made,
// driven and destroyed on the sound thread only.
class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    // Opens the output; false when there is none (nothing will be heard).
    virtual bool Start() = 0;
    // Takes up to bytes of PCM; returns how many it took. A sink without an
    // output takes everything.
    virtual std::size_t Write(const char *pcm, std::size_t bytes) = 0;
    virtual void Stop() = 0;
};

// Makes the sink of a play SDK port.
using SoundSinkFactory = std::function<std::unique_ptr<ISoundSink>(unsigned long port)>;

// The default: Qt Multimedia's audio output (QtSoundSink.cpp).
std::unique_ptr<ISoundSink> MakeQtSoundSink(unsigned long port);

} // namespace playdeck

#endif
