/*
 * Passes one port's decoded pictures and sound to the host callbacks and then to the render
 * back-end. A unit goes first to the display or audio callback; if a decode callback takes its
 * type, the path ends there, otherwise it goes on to m_render. The short overloads use the stored
 * m_player, the others the player that delivers the unit, and both also run without a player.
 * Settings and counters are atomics, so other threads can change or read them while a unit passes
 * through.
 */
#include "Display.h"

#include "Callback.h"
#include "PlayManager.h"
#include "PlayerLink.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

namespace framedeck {

CDisplay::CDisplay(long port) : m_port(port) {}

int CDisplay::Init(void *window)
{
    if (!window)
        return 1;
    m_window = true;
    return 0;
}

void CDisplay::SetWidthHeight(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool CDisplay::SetCurFrameNum(std::int64_t n)
{
    return SetCurFrameNum(m_player, n);
}

bool CDisplay::SetCurFrameNum(IPlayerLink *player, std::int64_t n)
{
    // Without a player the total is 0, so every n is refused; with 100 frames, 0 to 99 are taken.
    const std::int64_t total = player ? player->TotalFrames() : 0;
    if (n < 0 || n >= total)
        return false;
    m_curFrame = n;
    return true;
}

bool CDisplay::SetDisplayType(int type)
{
    if (type != 1 && type != 2)
        return false;
    m_displayType = type;
    return true;
}

bool CDisplay::SetDecCBType(int type)
{
    if (type < PLAY_SDK_DEC_CB_VIDEO || type > PLAY_SDK_DEC_CB_BOTH)
        return false;
    m_decCBType = type;
    return true;
}

bool CDisplay::SetCoefficient(int gain)
{
    // These limits keep the factor in ApplyGain between 0.0 (silence) and 2.0 (double).
    if (gain < -100 || gain > 100)
        return false;
    m_gain = gain;
    return true;
}

void CDisplay::SetVolume(int volume)
{
    m_volume = volume;
    m_render.SetVolume(volume);
}

int CDisplay::OpenSound()
{
    const int opened = m_render.OpenSound(1, 8000, 8);
    // A volume set before the sound was opened is kept in m_volume and applied here, whether or
    // not opening succeeded.
    m_render.SetVolume(m_volume);
    return opened == 1 ? 1 : 0;
}

int CDisplay::Show()
{
    CCallback *cb = g_PlayManage.GetCallback(static_cast<unsigned long>(m_port));
    // A decode callback that takes video makes ReciveYUV return before RenderVideo, so nothing
    // would be shown even with a window and a size.
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_DECODE) && DecTypeTakes(PLAY_SDK_DEC_CB_VIDEO))
        return 1;
    if (m_width > 0 && m_height > 0 && m_window)
        return 0;
    return 1;
}

void CDisplay::Close()
{
    m_render.Close();
    m_window = false;
    // Starting from -1, a first picture with an advance of 1 becomes frame 0. Size, display type,
    // gain and volume outlast a Close.
    m_curFrame = -1;
    m_playedFrames = 0;
}

int CDisplay::ReciveYUV(long port, unsigned char *y, unsigned char *, unsigned char *, int width,
                        int height, int advance)
{
    return ReciveYUV(m_player, port, y, width, height, advance);
}

int CDisplay::ReciveYUV(IPlayerLink *player, long port, unsigned char *y, int width, int height,
                        int advance)
{
    if (port != m_port)
        return 1;
    // Advanced before the null check, so a unit without planes still moves the frame number, while
    // m_playedFrames counts only units with picture data.
    m_curFrame += advance;
    if (!y)
        return 0;
    ++m_playedFrames;
    // A host callback may stop the player: each later one asks again.
    auto delivering = [player] { return !player || player->Delivering(); };
    CCallback *cb = g_PlayManage.GetCallback(static_cast<unsigned long>(m_port));
    // Read once, so the display and decode callbacks get the same time for one picture.
    const std::int64_t playedMs = player ? player->PlayedTimeMs() : 0;
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_DISPLAY) && delivering()) {
        // The stored size is the one reported to the host; it never claims more
        // bytes than the picture holds.
        int w = m_width, h = m_height;
        // Compared as 64-bit products, which cannot overflow. A stored 352x288 (101376 pixels)
        // against a 176x144 picture (25344) falls back to 176x144.
        if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > static_cast<long long>(width) * height) {
            w = width;
            h = height;
        }
        cb->ProcessDisplay(y, w, h, playedMs, player ? player->SnapshotRequest() : nullptr);
    }
    // The decode callback replaces rendering: the picture ends here with 0 even when the player
    // has stopped delivering and the call is skipped.
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_DECODE) && DecTypeTakes(PLAY_SDK_DEC_CB_VIDEO)) {
        if (delivering())
            cb->ProcessDec(true, y, width * height * 3 / 2, width, height, playedMs,
                           player ? player->PlayRate() : 0, static_cast<long>(m_playedFrames));
        return 0;
    }
    if (!m_window || !delivering())
        return 1;
    if (m_displayType == 2) {
        Quarter(y, width, height);
    } else {
        const int rate = player ? player->PlayRate() : 25;
        if (rate > 25) {
            // Above 25 frames per second only every (rate / 25)-th picture
            // goes on to the back-end.
            const int keepEvery = rate / 25;
            // At rate 60 keepEvery is 2, so counts 2, 4, 6 are rendered and the odd ones dropped;
            // at 30 it is 1 and every picture passes. The reset to 0 also passes, as 0 is a
            // multiple of any keepEvery.
            if (++m_thinCounter >= 10000)
                m_thinCounter = 0;
            if (m_thinCounter % keepEvery != 0)
                return 0;
        }
    }
    m_render.RenderVideo(y, width, height);
    return 0;
}

void CDisplay::Quarter(const unsigned char *picture, int width, int height)
{
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3 / 2;
    try {
        m_quarter.resize(bytes);
    } catch (const std::bad_alloc &) {
        return;
    }
    // Works on a copy, so the caller's picture stays whole.
    std::memcpy(m_quarter.data(), picture, bytes);
    // Every second sample of every second row, packed at the start of each plane.
    unsigned char *plane = m_quarter.data();
    const int sizes[3][2] = {{width, height}, {width / 2, height / 2}, {width / 2, height / 2}};
    for (const auto &s : sizes) {
        const int pw = s[0], ph = s[1];
        unsigned char *out = plane;
        // Packing in place works because the write position never overtakes the read position: a
        // 4x4 plane reads offsets 0, 2, 8, 10 and writes 0, 1, 2, 3.
        for (int r = 0; r < ph; r += 2)
            for (int c = 0; c < pw; c += 2)
                *out++ = plane[static_cast<std::size_t>(r) * pw + c];
        // Steps by the full plane size, not the packed one, to reach the next plane where the copy
        // holds it.
        plane += static_cast<std::size_t>(pw) * ph;
    }
}

void CDisplay::ApplyGain(unsigned char *samples, int size, int bits) const
{
    // Read once, so a gain changed meanwhile cannot split a block. A gain of 50 gives 1.5, and
    // -100 gives 0.
    const double factor = (100.0 + m_gain) / 100.0;
    if (bits == 8) {
        for (int i = 0; i < size; ++i) {
            // Eight-bit samples are taken as signed: 100 at factor 1.5 becomes 150 and is clamped
            // to 127 instead of wrapping to a negative value.
            const long v = std::lround(static_cast<signed char>(samples[i]) * factor);
            samples[i] = static_cast<unsigned char>(static_cast<signed char>(v < -128 ? -128 : (v > 127 ? 127 : v)));
        }
        return;
    }
    // Any depth other than 8 is handled as 16-bit samples in host byte order. An odd last byte is
    // left as it is, and memcpy avoids unaligned access.
    for (int i = 0; i + 1 < size; i += 2) {
        std::int16_t s;
        std::memcpy(&s, samples + i, 2);
        const long v = std::lround(s * factor);
        s = static_cast<std::int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
        std::memcpy(samples + i, &s, 2);
    }
}

int CDisplay::RecivePCM(long port, unsigned char *samples, int size, int bits, int rate)
{
    return RecivePCM(m_player, port, samples, size, bits, rate);
}

int CDisplay::RecivePCM(IPlayerLink *player, long port, unsigned char *samples, int size, int bits,
                        int rate)
{
    if (port != m_port)
        return 1;
    auto delivering = [player] { return !player || player->Delivering(); };
    CCallback *cb = g_PlayManage.GetCallback(static_cast<unsigned long>(m_port));
    const std::int64_t playedMs = player ? player->PlayedTimeMs() : 0;
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_AUDIO) && delivering())
        cb->ProcessAudio(samples, size, playedMs, bits);
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_DECODE) && DecTypeTakes(PLAY_SDK_DEC_CB_AUDIO)) {
        if (delivering())
            cb->ProcessDec(false, samples, size, bits, rate, playedMs, 0,
                           static_cast<long>(m_playedFrames));
        return 0;
    }
    if (!samples || size <= 0 || !delivering())
        return 0;
    // The gain rewrites the caller's buffer, so it comes after the callbacks, which thus receive
    // the samples without it.
    if (m_gain != 0)
        ApplyGain(samples, size, bits);
    if (!m_render.WriteSound(samples, size)) {
        // One retry after 100 ms, during which the calling thread is blocked. If that write fails
        // too, the block is dropped and the result is still 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_render.WriteSound(samples, size);
    }
    return 0;
}

} // namespace framedeck
