#include "YuvToRgb.h"

namespace framedeck {

namespace {

YuvToRgbTables MakeTables()
{
    YuvToRgbTables t{};
    for (int i = 0; i < 256; ++i) {
        t.RGB_Y_tab[i] = 9535 * (i - 16);
        t.B_U_tab[i] = 16531 * (i - 128);
        t.G_U_tab[i] = 3203 * (i - 128);
        t.G_V_tab[i] = 6660 * (i - 128);
        t.R_V_tab[i] = 13074 * (i - 128);
    }
    return t;
}

inline std::uint8_t Clamp(std::int32_t v)
{
    // Arithmetic shift: negative sums round towards minus infinity, then clamp.
    v >>= 13;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline void Pixel(std::int32_t ry, std::int32_t bu, std::int32_t guv, std::int32_t rv,
                  std::uint8_t *bgr)
{
    bgr[0] = Clamp(ry + bu);
    bgr[1] = Clamp(ry - guv);
    bgr[2] = Clamp(ry + rv);
}

} // namespace

const YuvToRgbTables &YuvTables()
{
    static const YuvToRgbTables tables = MakeTables();
    return tables;
}

void YuvToBgr(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t bgr[3])
{
    const YuvToRgbTables &t = YuvTables();
    Pixel(t.RGB_Y_tab[y], t.B_U_tab[u], t.G_U_tab[u] + t.G_V_tab[v], t.R_V_tab[v], bgr);
}

void Yuv420ToBgrBottomUp(const std::uint8_t *picture, int width, int height, std::uint8_t *out,
                         int rowBytes)
{
    const YuvToRgbTables &t = YuvTables();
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
            Pixel(t.RGB_Y_tab[y[col]], t.B_U_tab[u[c]], t.G_U_tab[u[c]] + t.G_V_tab[v[c]],
                  t.R_V_tab[v[c]], o + col * 3);
        }
    }
}

} // namespace framedeck
