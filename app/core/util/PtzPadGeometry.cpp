/*
 * Lays out the pad in two steps: getSector computes eight rim points around the origin, and the
 * four direction functions pick three neighbouring ones and move them to the centre. The points
 * array must therefore be filled first.
 */
#include "PtzPadGeometry.h"

#include <cmath>

void getSector(int radius, QPoint points[8])
{
    // Radius 90 gives side 60 and h = sqrt(8100 - 3600) = 67.08, cut to 67, so point 0 is (-60,
    // -67).
    const double side = radius / 1.5;
    const int b = static_cast<int>(side);
    const int r2 = radius * radius;
    const int h = static_cast<int>(std::sqrt(r2 - side * side));
    points[0] = QPoint(-b, -h);
    points[1] = QPoint(0, -radius);
    points[2] = QPoint(b, -h);
    points[3] = QPoint(radius, 0);
    points[4] = QPoint(b, h);
    points[5] = QPoint(0, radius);
    points[6] = QPoint(-b, h);
    points[7] = QPoint(-radius, 0);
}

namespace {

void Sector(int centre, int polygon[8], const QPoint points[8], int first)
{
    polygon[0] = centre;
    polygon[1] = centre;
    for (int i = 0; i < 3; ++i) {
        // The remainder closes the ring: from first = 6 the points are 6, 7 and 0.
        const QPoint &p = points[(first + i) % 8];
        polygon[2 + 2 * i] = p.x() + centre;
        polygon[3 + 2 * i] = p.y() + centre;
    }
}

} // namespace

void getup(int centre, int polygon[8], const QPoint points[8])
{
    Sector(centre, polygon, points, 0);
}

void getright(int centre, int polygon[8], const QPoint points[8])
{
    Sector(centre, polygon, points, 2);
}

void getdown(int centre, int polygon[8], const QPoint points[8])
{
    Sector(centre, polygon, points, 4);
}

void getleft(int centre, int polygon[8], const QPoint points[8])
{
    Sector(centre, polygon, points, 6);
}
