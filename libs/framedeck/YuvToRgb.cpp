/*
 * Turns YUV samples into B, G, R bytes by table lookups, additions and one shift. The macros
 * expand at compile time into five tables of scaled factors, so the tables need no set-up call.
 * YuvToBgr and Yuv420ToBgrBottomUp both look their samples up there and pass the terms to Pixel,
 * which sums them per colour and has Clamp scale each sum back to a byte.
 */
#include "YuvToRgb.h"

// Constant tables, filled at compile time: entry i of a row is factor x
// (i - offset).
#define WD_YUV_TAB4(F, b) F(b), F((b) + 1), F((b) + 2), F((b) + 3)
#define WD_YUV_TAB16(F, b) WD_YUV_TAB4(F, b), WD_YUV_TAB4(F, (b) + 4), WD_YUV_TAB4(F, (b) + 8), WD_YUV_TAB4(F, (b) + 12)
#define WD_YUV_TAB64(F, b) WD_YUV_TAB16(F, b), WD_YUV_TAB16(F, (b) + 16), WD_YUV_TAB16(F, (b) + 32), WD_YUV_TAB16(F, (b) + 48)
#define WD_YUV_TAB256(F) WD_YUV_TAB64(F, 0), WD_YUV_TAB64(F, 64), WD_YUV_TAB64(F, 128), WD_YUV_TAB64(F, 192)
// Factors are scaled by 8192: 9535 stands for about 1.164, so y = 235 gives 9535 * 219 = 2088165,
// which Clamp shifts down to 254.
#define WD_YUV_Y(i) (9535 * ((i) - 16))
#define WD_YUV_BU(i) (16531 * ((i) - 128))
#define WD_YUV_GU(i) (3203 * ((i) - 128))
#define WD_YUV_GV(i) (6660 * ((i) - 128))
#define WD_YUV_RV(i) (13074 * ((i) - 128))

extern "C" {
const int32_t RGB_Y_tab[256] = {WD_YUV_TAB256(WD_YUV_Y)};
const int32_t B_U_tab[256] = {WD_YUV_TAB256(WD_YUV_BU)};
const int32_t G_U_tab[256] = {WD_YUV_TAB256(WD_YUV_GU)};
const int32_t G_V_tab[256] = {WD_YUV_TAB256(WD_YUV_GV)};
const int32_t R_V_tab[256] = {WD_YUV_TAB256(WD_YUV_RV)};
}

#undef WD_YUV_TAB4
#undef WD_YUV_TAB16
#undef WD_YUV_TAB64
#undef WD_YUV_TAB256
#undef WD_YUV_Y
#undef WD_YUV_BU
#undef WD_YUV_GU
#undef WD_YUV_GV
#undef WD_YUV_RV

namespace framedeck {

namespace {

inline std::uint8_t Clamp(std::int32_t v)
{
    // Arithmetic shift: negative sums round towards minus infinity, then clamp.
    v >>= 13;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline void Pixel(std::int32_t ry, std::int32_t bu, std::int32_t guv, std::int32_t rv,
                  std::uint8_t *bgr)
{
    // Both green tables hold positive factors, so their sum is subtracted here while blue and red
    // are added.
    bgr[0] = Clamp(ry + bu);
    bgr[1] = Clamp(ry - guv);
    bgr[2] = Clamp(ry + rv);
}

} // namespace

void YuvToBgr(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t bgr[3])
{
    Pixel(RGB_Y_tab[y], B_U_tab[u], G_U_tab[u] + G_V_tab[v], R_V_tab[v], bgr);
}

void Yuv420ToBgrBottomUp(const std::uint8_t *picture, int width, int height, std::uint8_t *out,
                         int rowBytes)
{
    // Rounding up keeps the plane offsets right for odd sides: 5 x 3 has 3 x 2 chroma planes, with
    // U at byte 15 and V at 21.
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    const std::uint8_t *uPlane = picture + static_cast<std::size_t>(width) * height;
    const std::uint8_t *vPlane = uPlane + static_cast<std::size_t>(cw) * ch;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *y = picture + static_cast<std::size_t>(row) * width;
        const std::uint8_t *u = uPlane + static_cast<std::size_t>(row / 2) * cw;
        const std::uint8_t *v = vPlane + static_cast<std::size_t>(row / 2) * cw;
        std::uint8_t *o = out + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        for (int col = 0; col < width; ++col) {
            const int c = col / 2;
            Pixel(RGB_Y_tab[y[col]], B_U_tab[u[c]], G_U_tab[u[c]] + G_V_tab[v[c]], R_V_tab[v[c]],
                  o + col * 3);
        }
    }
}

} // namespace framedeck
