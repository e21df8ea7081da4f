/*
 * Draws small named pictograms into any rectangle of a painter. Glyphs() holds one table from name
 * to drawing function; DrawGlyph looks a name up there, maps the unit square onto the target box,
 * sets the pen and runs the function, and GlyphNames lists the keys of the same table. The drawing
 * functions share a few shape helpers and work in coordinates from 0 to 1, with y growing
 * downwards. Strokes take their colour and width from the pen DrawGlyph has set, while fills get
 * the colour as an argument. A function that moves the painter or changes its pen in mid-drawing
 * puts it back with save and restore, because later strokes rely on both.
 */
#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <functional>
#include <map>

namespace {

// A glyph draws into a box of 0..1 coordinates (the painter is scaled to the
// real box), with a pen of the glyph colour already set.
using Glyph = std::function<void(QPainter &, const QColor &)>;

QPointF P(double x, double y)
{
    return QPointF(x, y);
}

// fillPath ignores the current pen, so a filled shape ends exactly at its path and gets no extra
// outline.
void Fill(QPainter &p, const QColor &c, const QPainterPath &path)
{
    p.fillPath(path, c);
}

// The radius is in box units, like the sizes. In a box that is not square the corners are
// therefore stretched along with the rest.
QPainterPath Rounded(double x, double y, double w, double h, double r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

void Cross(QPainter &p)
{
    p.drawLine(P(0.25, 0.25), P(0.75, 0.75));
    p.drawLine(P(0.75, 0.25), P(0.25, 0.75));
}

// r is half the length of a stroke, so the defaults run from 0.25 to 0.75. The zoom glyph passes
// another centre and a smaller r to fit the sign into the lens.
void Plus(QPainter &p, double cx = 0.5, double cy = 0.5, double r = 0.25)
{
    p.drawLine(P(cx - r, cy), P(cx + r, cy));
    p.drawLine(P(cx, cy - r), P(cx, cy + r));
}

// Has the same parameters and defaults as Plus, so that both signs match in size and place.
void Minus(QPainter &p, double cx = 0.5, double cy = 0.5, double r = 0.25)
{
    p.drawLine(P(cx - r, cy), P(cx + r, cy));
}

// The arrow is built around the origin pointing up, then turned about the middle of the box.
// Positive angles turn clockwise, since y grows downwards: the tip lies at (0.5, 0.18) for 0
// degrees and at (0.82, 0.5) for 90.
void Arrow(QPainter &p, const QColor &c, double angleDeg)
{
    p.save();
    p.translate(0.5, 0.5);
    p.rotate(angleDeg);
    QPainterPath head;
    head.moveTo(0, -0.32);
    head.lineTo(0.26, 0.02);
    head.lineTo(0.1, 0.02);
    head.lineTo(0.1, 0.3);
    head.lineTo(-0.1, 0.3);
    head.lineTo(-0.1, 0.02);
    head.lineTo(-0.26, 0.02);
    head.closeSubpath();
    Fill(p, c, head);
    p.restore();
}

void Triangle(QPainter &p, const QColor &c, double angleDeg, double size = 0.3)
{
    p.save();
    p.translate(0.5, 0.5);
    p.rotate(angleDeg);
    QPainterPath t;
    t.moveTo(0, -size);
    t.lineTo(size, size * 0.6);
    t.lineTo(-size, size * 0.6);
    t.closeSubpath();
    Fill(p, c, t);
    p.restore();
}

// The lens is centred on 0.375 (0.15 plus half of 0.45), which is the centre the zoom glyphs pass
// to Plus and Minus. Changing the circle means changing those numbers as well.
void Magnifier(QPainter &p)
{
    p.drawEllipse(QRectF(0.15, 0.15, 0.45, 0.45));
    p.drawLine(P(0.55, 0.55), P(0.85, 0.85));
}

void Camera(QPainter &p, const QColor &c)
{
    Fill(p, c, Rounded(0.1, 0.32, 0.56, 0.36, 0.06));
    // The lens starts at 0.66, exactly where the body ends (0.1 + 0.56), so the two fills meet
    // without a gap.
    QPainterPath lens;
    lens.moveTo(0.66, 0.44);
    lens.lineTo(0.9, 0.32);
    lens.lineTo(0.9, 0.68);
    lens.lineTo(0.66, 0.56);
    lens.closeSubpath();
    Fill(p, c, lens);
}

void Aperture(QPainter &p)
{
    p.drawEllipse(QRectF(0.12, 0.12, 0.76, 0.76));
    for (int i = 0; i < 6; ++i) {
        // Each blade runs from a radius of 0.12 out to 0.38, which is the radius of the ring, and
        // its outer end is turned 0.9 radians further. That slant makes the lines look like
        // shutter blades instead of spokes. Blade 0 goes from (0.62, 0.5) to about (0.74, 0.80).
        const double a = qDegreesToRadians(60.0 * i);
        p.drawLine(P(0.5 + 0.12 * qCos(a), 0.5 + 0.12 * qSin(a)),
                   P(0.5 + 0.38 * qCos(a + 0.9), 0.5 + 0.38 * qSin(a + 0.9)));
    }
}

// A rectangle of 0.64 x 0.64 cut into a grid of cells; each block is
// (row, column, span) in cells, and only the lines between blocks are drawn.
void Grid(QPainter &p, int cells, std::initializer_list<std::array<int, 3>> blocks)
{
    // The margin of 0.18 centres the grid, since 0.18 + 0.64 + 0.18 is 1. With 3 cells a cell is
    // about 0.213 wide, so the block {0, 0, 2} covers 0.18 to about 0.607 both ways. Nothing
    // checks that the blocks fill the grid or keep clear of each other; the caller's list has to
    // see to that.
    const double origin = 0.18;
    const double cell = 0.64 / cells;
    for (const auto &b : blocks)
        p.drawRect(QRectF(origin + cell * b[1], origin + cell * b[0], cell * b[2], cell * b[2]));
}

// Every cell of a square grid as a block of its own.
void EvenGrid(QPainter &p, int cells)
{
    // Only the inner lines are drawn here, and the rectangle below adds the border. With 4 cells
    // they lie at 0.34, 0.5 and 0.66.
    for (int i = 1; i < cells; ++i) {
        const double at = 0.18 + 0.64 * i / cells;
        p.drawLine(P(at, 0.18), P(at, 0.82));
        p.drawLine(P(0.18, at), P(0.82, at));
    }
    p.drawRect(QRectF(0.18, 0.18, 0.64, 0.64));
}

// The cone ends at x = 0.5, which leaves the right half of the box for the sound waves or the
// cross of the glyphs that use it.
void Speaker(QPainter &p, const QColor &c)
{
    QPainterPath s;
    s.moveTo(0.12, 0.38);
    s.lineTo(0.28, 0.38);
    s.lineTo(0.5, 0.18);
    s.lineTo(0.5, 0.82);
    s.lineTo(0.28, 0.62);
    s.lineTo(0.12, 0.62);
    s.closeSubpath();
    Fill(p, c, s);
}

void Disc(QPainter &p, const QColor &c)
{
    QPainterPath d;
    d.addEllipse(QRectF(0.22, 0.22, 0.56, 0.56));
    Fill(p, c, d);
}

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. An entry added here is at once known to DrawGlyph and GlyphNames, and
// through the latter to the check of skin descriptions. The map keeps its keys sorted, which fixes
// the order of GlyphNames.
const std::map<QString, Glyph> &Glyphs()
{
    static const std::map<QString, Glyph> glyphs = {
        {"none", [](QPainter &, const QColor &) {}},
        {"cross", [](QPainter &p, const QColor &) { Cross(p); }},
        {"plus", [](QPainter &p, const QColor &) { Plus(p); }},
        {"minus", [](QPainter &p, const QColor &) { Minus(p); }},
        {"square", [](QPainter &p, const QColor &) { p.drawRect(QRectF(0.25, 0.25, 0.5, 0.5)); }},
        {"restore",
         [](QPainter &p, const QColor &) {
             p.drawRect(QRectF(0.22, 0.35, 0.42, 0.42));
             // The window behind is an open line that starts on the top edge of the front one and
             // ends on its right edge, so the covered corner is never drawn.
             p.drawPolyline(
                 QPolygonF({P(0.36, 0.35), P(0.36, 0.22), P(0.78, 0.22), P(0.78, 0.64), P(0.64, 0.64)}));
         }},
        {"block", [](QPainter &p, const QColor &c) { p.fillRect(QRectF(0.2, 0.2, 0.6, 0.6), c); }},
        {"stop", [](QPainter &p, const QColor &c) { p.fillRect(QRectF(0.28, 0.28, 0.44, 0.44), c); }},
        {"play", [](QPainter &p, const QColor &c) { Triangle(p, c, 90); }},
        {"menu",
         [](QPainter &p, const QColor &) {
             for (double y : {0.3, 0.5, 0.7})
                 p.drawLine(P(0.22, y), P(0.78, y));
         }},
        {"check",
         [](QPainter &p, const QColor &) {
             p.drawPolyline(QPolygonF({P(0.22, 0.52), P(0.42, 0.72), P(0.78, 0.3)}));
         }},
        {"dot",
         [](QPainter &p, const QColor &c) {
             QPainterPath d;
             d.addEllipse(QRectF(0.38, 0.38, 0.24, 0.24));
             Fill(p, c, d);
         }},
        {"circle", [](QPainter &p, const QColor &) { p.drawEllipse(QRectF(0.2, 0.2, 0.6, 0.6)); }},
        {"line", [](QPainter &p, const QColor &) { p.drawLine(P(0.05, 0.5), P(0.95, 0.5)); }},
        {"bar", [](QPainter &p, const QColor &c) { p.fillRect(QRectF(0.0, 0.0, 1.0, 1.0), c); }},
        {"thumb", [](QPainter &p, const QColor &c) { Fill(p, c, Rounded(0.3, 0.1, 0.4, 0.8, 0.1)); }},
        {"up", [](QPainter &p, const QColor &c) { Triangle(p, c, 0); }},
        {"right", [](QPainter &p, const QColor &c) { Triangle(p, c, 90); }},
        {"down", [](QPainter &p, const QColor &c) { Triangle(p, c, 180); }},
        {"left", [](QPainter &p, const QColor &c) { Triangle(p, c, 270); }},
        {"arrowin",
         [](QPainter &p, const QColor &c) {
             // The ring has a radius of 0.38 and the arrow reaches only 0.32 from the centre, so
             // the tip stays inside it.
             p.drawEllipse(QRectF(0.12, 0.12, 0.76, 0.76));
             Arrow(p, c, 90);
         }},
        {"grid1", [](QPainter &p, const QColor &) { p.drawRect(QRectF(0.18, 0.18, 0.64, 0.64)); }},
        {"grid4",
         [](QPainter &p, const QColor &) {
             p.drawRect(QRectF(0.18, 0.18, 0.64, 0.64));
             p.drawLine(P(0.5, 0.18), P(0.5, 0.82));
             p.drawLine(P(0.18, 0.5), P(0.82, 0.5));
         }},
        // The video windows: split layouts, the eight PTZ directions, the
        // drag cursor, sound, recording and play speed.
        {"grid6",
         [](QPainter &p, const QColor &) {
             // One block of 2x2 and five single cells fill the 9 cells of the 3x3 grid, which
             // makes 6 windows.
             Grid(p, 3, {{0, 0, 2}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, 1}, {2, 2, 1}});
         }},
        {"grid8",
         [](QPainter &p, const QColor &) {
             // One block of 3x3 and seven single cells fill the 16 cells of the 4x4 grid, which
             // makes 8 windows.
             Grid(p, 4,
                  {{0, 0, 3}, {0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1}});
         }},
        {"grid9", [](QPainter &p, const QColor &) { EvenGrid(p, 3); }},
        {"grid16", [](QPainter &p, const QColor &) { EvenGrid(p, 4); }},
        {"gridmore",
         [](QPainter &p, const QColor &c) {
             QPainterPath dots;
             for (double x : {0.22, 0.5, 0.78})
                 dots.addEllipse(P(x, 0.5), 0.09, 0.09);
             Fill(p, c, dots);
         }},
        {"upleft", [](QPainter &p, const QColor &c) { Triangle(p, c, 315); }},
        {"upright", [](QPainter &p, const QColor &c) { Triangle(p, c, 45); }},
        {"downleft", [](QPainter &p, const QColor &c) { Triangle(p, c, 225); }},
        {"downright", [](QPainter &p, const QColor &c) { Triangle(p, c, 135); }},
        {"move",
         [](QPainter &p, const QColor &c) {
             // Arrow restores the painter each time, so these angles are absolute and do not add
             // up. The four shafts overlap in the middle and form the cross.
             for (double a : {0.0, 90.0, 180.0, 270.0})
                 Arrow(p, c, a);
         }},
        {"speaker",
         [](QPainter &p, const QColor &c) {
             Speaker(p, c);
             // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise.
             // Starting at -50 and spanning 100 degrees gives a wave that opens around the
             // right-hand side of the cone.
             p.drawArc(QRectF(0.42, 0.32, 0.24, 0.36), -50 * 16, 100 * 16);
             p.drawArc(QRectF(0.38, 0.2, 0.44, 0.6), -50 * 16, 100 * 16);
         }},
        {"speaker_off",
         [](QPainter &p, const QColor &c) {
             Speaker(p, c);
             p.drawLine(P(0.62, 0.38), P(0.86, 0.62));
             p.drawLine(P(0.86, 0.38), P(0.62, 0.62));
         }},
        {"fast",
         [](QPainter &p, const QColor &c) {
             p.save();
             // The two shifts add up: -0.13 first, then 0.26 more, which places the triangles
             // around x = 0.37 and x = 0.63.
             p.translate(-0.13, 0);
             Triangle(p, c, 90, 0.22);
             p.translate(0.26, 0);
             Triangle(p, c, 90, 0.22);
             p.restore();
         }},
        {"slow",
         [](QPainter &p, const QColor &c) {
             p.save();
             // Uses the same shifts as the fast glyph, with both triangles turned to the left.
             p.translate(-0.13, 0);
             Triangle(p, c, 270, 0.22);
             p.translate(0.26, 0);
             Triangle(p, c, 270, 0.22);
             p.restore();
         }},
        {"disc", [](QPainter &p, const QColor &c) { Disc(p, c); }},
        {"disc_off",
         [](QPainter &p, const QColor &c) {
             Disc(p, c);
             p.save();
             // A stroke in the glyph colour would vanish on the disc, so a fixed dark pen is used.
             // The restore afterwards brings the old pen back.
             p.setPen(QPen(QColor(20, 20, 20), 0.08, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(P(0.28, 0.28), P(0.72, 0.72));
             p.restore();
         }},
        {"folder",
         [](QPainter &p, const QColor &c) {
             QPainterPath f;
             f.moveTo(0.1, 0.25);
             f.lineTo(0.4, 0.25);
             f.lineTo(0.48, 0.33);
             f.lineTo(0.9, 0.33);
             f.lineTo(0.9, 0.8);
             f.lineTo(0.1, 0.8);
             f.closeSubpath();
             Fill(p, c, f);
         }},
        {"recorder",
         [](QPainter &p, const QColor &c) {
             Fill(p, c, Rounded(0.08, 0.3, 0.84, 0.4, 0.06));
             p.save();
             // Black that is partly transparent darkens whatever colour the body has, so the mark
             // shows without a second colour being passed in.
             p.setPen(QPen(QColor(0, 0, 0, 140), 0.06));
             p.drawLine(P(0.2, 0.5), P(0.55, 0.5));
             p.restore();
         }},
        {"camera", [](QPainter &p, const QColor &c) { Camera(p, c); }},
        {"snapshot",
         [](QPainter &p, const QColor &c) {
             Fill(p, c, Rounded(0.1, 0.3, 0.8, 0.52, 0.08));
             // The bump on top reaches down to 0.32 and the body starts at 0.3. The small overlap
             // avoids a seam.
             p.fillRect(QRectF(0.36, 0.2, 0.28, 0.12), c);
             p.save();
             p.setPen(QPen(QColor(0, 0, 0, 150), 0.07));
             p.drawEllipse(QRectF(0.36, 0.42, 0.28, 0.28));
             p.restore();
         }},
        {"ipc",
         [](QPainter &p, const QColor &c) {
             QPainterPath dome;
             dome.moveTo(0.15, 0.45);
             // Starts at 180 degrees, on the left, and sweeps clockwise over the top to the right.
             // The ends lie at y = 0.5, halfway down the rectangle, where the bar below begins.
             dome.arcTo(QRectF(0.15, 0.2, 0.7, 0.6), 180, -180);
             dome.closeSubpath();
             Fill(p, c, dome);
             p.fillRect(QRectF(0.1, 0.5, 0.8, 0.1), c);
             p.drawLine(P(0.5, 0.6), P(0.5, 0.8));
         }},
        {"bell",
         [](QPainter &p, const QColor &c) {
             QPainterPath b;
             b.moveTo(0.2, 0.72);
             // The two curves mirror each other about x = 0.5. A change to a control point of one
             // needs the mirrored change in the other.
             b.cubicTo(0.3, 0.6, 0.25, 0.2, 0.5, 0.18);
             b.cubicTo(0.75, 0.2, 0.7, 0.6, 0.8, 0.72);
             b.closeSubpath();
             Fill(p, c, b);
             QPainterPath clap;
             clap.addEllipse(QRectF(0.43, 0.72, 0.14, 0.12));
             Fill(p, c, clap);
         }},
        {"bolt",
         [](QPainter &p, const QColor &c) {
             QPainterPath b;
             b.moveTo(0.55, 0.1);
             b.lineTo(0.25, 0.55);
             b.lineTo(0.48, 0.55);
             b.lineTo(0.4, 0.9);
             b.lineTo(0.75, 0.42);
             b.lineTo(0.52, 0.42);
             b.closeSubpath();
             Fill(p, c, b);
         }},
        {"warning",
         [](QPainter &p, const QColor &c) {
             QPainterPath t;
             t.moveTo(0.5, 0.08);
             t.lineTo(0.94, 0.88);
             t.lineTo(0.06, 0.88);
             t.closeSubpath();
             Fill(p, c, t);
             // The exclamation mark is painted after the triangle and in a fixed dark colour,
             // since the glyph colour would not show on it.
             p.fillRect(QRectF(0.45, 0.34, 0.1, 0.3), QColor(20, 20, 20));
             p.fillRect(QRectF(0.45, 0.7, 0.1, 0.1), QColor(20, 20, 20));
         }},
        {"gear",
         [](QPainter &p, const QColor &c) {
             QPainterPath g;
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(0.5, 0.5);
                 p.rotate(45.0 * i);
                 // The teeth cover radii from 0.22 to 0.42, while the disc added below has a
                 // radius of 0.28, so they overlap it and look like one piece.
                 p.fillRect(QRectF(-0.07, -0.42, 0.14, 0.2), c);
                 p.restore();
             }
             g.addEllipse(QRectF(0.22, 0.22, 0.56, 0.56));
             // QPainterPath fills by the odd-even rule unless told otherwise, so this inner circle
             // becomes a hole. The teeth start at 0.22 and do not reach into it.
             g.addEllipse(QRectF(0.4, 0.4, 0.2, 0.2));
             Fill(p, c, g);
         }},
        {"search", [](QPainter &p, const QColor &) { Magnifier(p); }},
        {"zoomin",
         [](QPainter &p, const QColor &) {
             Magnifier(p);
             Plus(p, 0.375, 0.375, 0.12);
         }},
        {"zoomout",
         [](QPainter &p, const QColor &) {
             Magnifier(p);
             Minus(p, 0.375, 0.375, 0.12);
         }},
        {"aperture", [](QPainter &p, const QColor &) { Aperture(p); }},
        {"aperture_narrow",
         [](QPainter &p, const QColor &) {
             Aperture(p);
             // The radius of 0.14 lies just outside the inner ends of the blades at 0.12.
             p.drawEllipse(QRectF(0.36, 0.36, 0.28, 0.28));
         }},
        {"focus",
         [](QPainter &p, const QColor &) {
             for (int i = 0; i < 4; ++i) {
                 p.save();
                 p.translate(0.5, 0.5);
                 p.rotate(90.0 * i);
                 // One corner bracket, the upper left, is drawn four times with a quarter turn
                 // each.
                 p.drawPolyline(QPolygonF({P(-0.35, -0.15), P(-0.35, -0.35), P(-0.15, -0.35)}));
                 p.restore();
             }
             p.drawEllipse(QRectF(0.42, 0.42, 0.16, 0.16));
         }},
        {"save",
         [](QPainter &p, const QColor &c) {
             Fill(p, c, Rounded(0.15, 0.15, 0.7, 0.7, 0.06));
             // The label and the shutter are translucent black and white, so they are shades of
             // any glyph colour.
             p.fillRect(QRectF(0.3, 0.15, 0.4, 0.22), QColor(0, 0, 0, 130));
             p.fillRect(QRectF(0.28, 0.55, 0.44, 0.3), QColor(255, 255, 255, 170));
         }},
        {"map",
         [](QPainter &p, const QColor &c) {
             QPainterPath pin;
             pin.moveTo(0.5, 0.9);
             pin.cubicTo(0.2, 0.55, 0.2, 0.1, 0.5, 0.1);
             pin.cubicTo(0.8, 0.1, 0.8, 0.55, 0.5, 0.9);
             pin.addEllipse(QRectF(0.4, 0.26, 0.2, 0.2));
             // Under the odd-even rule a point inside both the pin and the circle counts as
             // outside, which keeps the circle open.
             pin.setFillRule(Qt::OddEvenFill);
             Fill(p, c, pin);
         }},
        {"power",
         [](QPainter &p, const QColor &) {
             // Runs clockwise from 60 degrees for 300 degrees and ends at 120. That leaves a gap
             // of 60 degrees centred on the top, where the upright line goes through.
             p.drawArc(QRectF(0.2, 0.22, 0.6, 0.6), 60 * 16, -300 * 16);
             p.drawLine(P(0.5, 0.12), P(0.5, 0.48));
         }},
        {"calendar",
         [](QPainter &p, const QColor &c) {
             p.drawRect(QRectF(0.15, 0.22, 0.7, 0.62));
             p.fillRect(QRectF(0.15, 0.22, 0.7, 0.16), c);
             for (double x : {0.3, 0.5, 0.7})
                 for (double y : {0.52, 0.7})
                     p.fillRect(QRectF(x - 0.05, y - 0.05, 0.1, 0.1), c);
         }},
        {"checkbox", [](QPainter &p, const QColor &) { p.drawRect(QRectF(0.2, 0.2, 0.6, 0.6)); }},
        {"checkbox_checked",
         [](QPainter &p, const QColor &) {
             // The same square as in the unchecked glyph, so the box does not move when the state
             // changes.
             p.drawRect(QRectF(0.2, 0.2, 0.6, 0.6));
             p.drawPolyline(QPolygonF({P(0.3, 0.5), P(0.45, 0.65), P(0.72, 0.35)}));
         }},
        {"ptzpad",
         [](QPainter &p, const QColor &c) {
             p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
             p.drawEllipse(QRectF(0.3, 0.3, 0.4, 0.4));
             for (double a : {0.0, 90.0, 180.0, 270.0}) {
                 p.save();
                 p.translate(0.5, 0.5);
                 p.rotate(a);
                 QPainterPath t;
                 // The small arrowheads lie between radii of 0.32 and 0.42, in the space between
                 // the inner circle (0.2) and the outer one (0.46).
                 t.moveTo(0, -0.42);
                 t.lineTo(0.07, -0.32);
                 t.lineTo(-0.07, -0.32);
                 t.closeSubpath();
                 Fill(p, c, t);
                 p.restore();
             }
         }},
        {"user",
         [](QPainter &p, const QColor &c) {
             QPainterPath u;
             u.addEllipse(QRectF(0.35, 0.15, 0.3, 0.3));
             // moveTo begins a second outline in the same path. The shoulders peak at about y =
             // 0.6, below the head, which ends at 0.45; an overlap would be left unfilled by the
             // odd-even rule.
             u.moveTo(0.18, 0.88);
             u.cubicTo(0.2, 0.5, 0.8, 0.5, 0.82, 0.88);
             u.closeSubpath();
             Fill(p, c, u);
         }},
        {"lock",
         [](QPainter &p, const QColor &c) {
             // The arc is the upper half of its ellipse and ends at y = 0.375. The two short lines
             // carry it on down to the body at 0.45.
             p.drawArc(QRectF(0.3, 0.15, 0.4, 0.45), 0, 180 * 16);
             p.drawLine(P(0.3, 0.38), P(0.3, 0.45));
             p.drawLine(P(0.7, 0.38), P(0.7, 0.45));
             Fill(p, c, Rounded(0.2, 0.45, 0.6, 0.42, 0.06));
         }},
    };
    return glyphs;
}

} // namespace

bool DrawGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &color)
{
    // An unknown name returns before the painter is touched. Once past this test, the save and
    // restore below keep the transform, pen, brush and render hint of the caller.
    const auto found = Glyphs().find(name);
    if (found == Glyphs().end())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shift must come before the scaling, or it would be scaled too. For a box of 32x32 at
    // (10, 20) the glyph point (0.5, 0.5) lands on (26, 36).
    painter.translate(box.topLeft());
    painter.scale(box.width(), box.height());
    // Strokes of 1.5 to 3 pixels, whatever the box.
    const double pixels = std::max(std::min(box.width(), box.height()), 1.0);
    // The painter is already scaled, so the width in pixels is divided by the shorter side. A box
    // of 16 pixels gives 1.28, raised to 1.5; one of 32 gives 2.56; one of 64 gives 5.12, cut to
    // 3. The lower limit of 1 on the side keeps an empty box from causing a division by zero.
    QPen pen(color, std::clamp(pixels * 0.08, 1.5, 3.0) / pixels);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Without a brush, drawRect and drawEllipse give outlines only. The filled glyphs pass the
    // colour to fillPath or fillRect instead.
    painter.setBrush(Qt::NoBrush);
    found->second(painter, color);
    painter.restore();
    return true;
}

// Builds a new list on each call, in the sorted order of the table and including "none".
QStringList GlyphNames()
{
    QStringList names;
    for (const auto &glyph : Glyphs())
        names << glyph.first;
    return names;
}
