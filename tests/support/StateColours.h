#pragma once

// One colour for each of the eight states a picture button draws (normal,
// hover, pressed, disabled, and the same checked), for tests that tell the
// states apart by the picture shown.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

inline QColor StateColour(int state)
{
    return QColor(20 + 25 * state, 200 - 20 * state, 40 + 10 * state);
}

// The state whose picture fills the button's background, or -1.
inline int StateShown(const QWidget &button)
{
    const QImage face = button.palette().brush(QPalette::Active, button.backgroundRole()).texture().toImage();
    if (face.isNull())
        return -1;
    for (int i = 0; i < 8; ++i)
        if (QColor(face.pixel(face.width() / 2, face.height() / 2)) == StateColour(i))
            return i;
    return -1;
}
