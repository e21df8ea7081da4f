#pragma once

// One colour for each of the eight states a picture button draws (normal,
// hover, pressed, disabled, and the same checked), for tests that tell the
// states apart by the picture shown.
#include <QColor>

inline QColor StateColour(int state)
{
    return QColor(20 + 25 * state, 200 - 20 * state, 40 + 10 * state);
}
