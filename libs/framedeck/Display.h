#pragma once

#include "FrameDeck.h"
#include "RenderManager.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace framedeck {

class IPlayerLink;

// A port's output stage: counts the pictures, keeps the picture size and
// hands pictures and sound to the port's callbacks (then to back-ends that
// output nothing).
class CDisplay
{
public:
    explicit CDisplay(long port);
    CDisplay(const CDisplay &) = delete;
    CDisplay &operator=(const CDisplay &) = delete;

    // A non-null window marks the stage as having one: 0; null: 1.
    int Init(void *window);
    void SetPlayerLink(IPlayerLink *player) { m_player = player; }

    // A decoded picture: planar 4:2:0, U and V following Y. advance is added to
    // the current frame number (0 for a located picture). Null planes only
    // advance the counter.
    int ReciveYUV(long port, unsigned char *y, unsigned char *u, unsigned char *v, int width,
                  int height, int advance);
    // Decoded sound of size bytes, bits per sample, rate samples per second.
    int RecivePCM(long port, unsigned char *samples, int size, int bits, int rate);
    // The same for the player that delivers the unit: each host callback
    // starts only while that player is still delivering.
    int ReciveYUV(IPlayerLink *player, long port, unsigned char *y, int width, int height,
                  int advance);
    int RecivePCM(IPlayerLink *player, long port, unsigned char *samples, int size, int bits,
                  int rate);

    void SetWidthHeight(int width, int height);
    int GetPicWidth() const { return m_width; }
    int GetPicHeight() const { return m_height; }
    // Taken only when 0 <= n < the file's frame count.
    bool SetCurFrameNum(std::int64_t n);
    bool SetCurFrameNum(IPlayerLink *player, std::int64_t n);
    std::int64_t GetCurFrameNum() const { return m_curFrame; }
    std::int64_t GetPlayedFrames() const { return m_playedFrames; }
    // 1 normal, 2 quarter; other values are refused.
    bool SetDisplayType(int type);
    int GetDisplayType() const { return m_displayType; }
    // A PLAY_SDK_DEC_CB_* type; others are refused.
    bool SetDecCBType(int type);
    int GetDecType() const { return m_decCBType; }
    // Sound gain in per cent, -100..100.
    bool SetCoefficient(int gain);
    void SetVolume(int volume);
    int GetVolume() const { return m_volume; }
    int OpenSound();
    int CloseSound() { return 1; }
    int Show();
    void ShowRegion() {}
    void Close();
    int GetOverlayMode() const { return 0; }
    void *GetColorKey() const { return nullptr; }

private:
    // Whether the decode callback type takes units of this type
    // (PLAY_SDK_DEC_CB_VIDEO or PLAY_SDK_DEC_CB_AUDIO).
    bool DecTypeTakes(int unit) const
    {
        const int type = m_decCBType;
        return type == unit || type == PLAY_SDK_DEC_CB_BOTH;
    }
    void Quarter(const unsigned char *picture, int width, int height);
    void ApplyGain(unsigned char *samples, int size, int bits) const;

    const long m_port;
    IPlayerLink *m_player = nullptr;
    CRenderManager m_render;
    std::vector<unsigned char> m_quarter;
    std::atomic<int> m_volume{32767};
    std::atomic<int> m_width{352};
    std::atomic<int> m_height{288};
    std::atomic<std::int64_t> m_curFrame{-1};
    std::atomic<std::int64_t> m_playedFrames{0};
    std::atomic<int> m_displayType{1};
    std::atomic<int> m_decCBType{PLAY_SDK_DEC_CB_BOTH};
    std::atomic<int> m_gain{0};
    std::atomic<bool> m_window{false};
    int m_thinCounter = 0;
};

} // namespace framedeck
