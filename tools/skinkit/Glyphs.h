#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The pictograms of the skin, drawn with strokes and fills only (no text), so
// they scale to any box and need no fonts.

// Draws glyph name into box with color. False for an unknown name ("none"
// draws nothing and is known).
bool DrawGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &color);

// Every glyph name DrawGlyph knows.
QStringList GlyphNames();
