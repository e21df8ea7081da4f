#pragma once

#include <QPoint>

// Geometry of the round PTZ direction pad: eight compass points around the
// origin and the four direction sectors, each a polygon of four points written
// as eight integers (x, y pairs): the centre (c, c), then three compass
// points moved by (c, c).

// Points 0-7 clockwise from upper left: (-b,-h), (0,-r), (b,-h), (r,0),
// (b,h), (0,r), (-b,h), (-r,0), with b = r / 1.5 and h = sqrt(r*r - b*b)
// (b unrounded inside the root), both cut towards zero.
void getSector(int radius, QPoint points[8]);

void getup(int centre, int polygon[8], const QPoint points[8]);    // points 0, 1, 2
void getright(int centre, int polygon[8], const QPoint points[8]); // points 2, 3, 4
void getdown(int centre, int polygon[8], const QPoint points[8]);  // points 4, 5, 6
void getleft(int centre, int polygon[8], const QPoint points[8]);  // points 6, 7, 0
