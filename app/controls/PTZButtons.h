#pragma once

#include <QSize>
#include <QWidget>

class CPushButton;
class QPoint;

// The round PTZ direction pad: one skin picture of the whole pad cut into
// eight ring sectors (up, up-right, ..., up-left) and a centre disc, each a
// full-size CPushButton clipped to its shape by a mask, so the pointer's
// position alone decides which button a press reaches. The owner gives each
// button its command code and listens to it. Geometry and pictures come from
// the skin group PTZ_DIRECTION. GUI thread.
class CPTZButtons : public QWidget
{
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget *parent = nullptr);

    // Points of a circle of the given radius around (c, c), c being the
    // skin's outer radius: 2 * count points clockwise from straight up in
    // steps of pi / count, count / 2 to a quadrant, the first quadrant
    // computed and the other three mirrored from it (so each quadrant but the
    // first and the third runs against the clock). out holds 2 * count points.
    void getPointFormCircle(double radius, int count, QPoint *out);

    void createButtonTop(const QPoint *outer, const QPoint *inner);
    void createButtonTopRight(const QPoint *outer, const QPoint *inner);
    void createButtonRight(const QPoint *outer, const QPoint *inner);
    void createButtonBottomRight(const QPoint *outer, const QPoint *inner);
    void createButtonBottom(const QPoint *outer, const QPoint *inner);
    void createButtonBottomLeft(const QPoint *outer, const QPoint *inner);
    void createButtonLeft(const QPoint *outer, const QPoint *inner);
    void createButtonTopLeft(const QPoint *outer, const QPoint *inner);
    void createButtonCenter(const QPoint *inner);

    CPushButton *m_btnTop = nullptr;
    CPushButton *m_btnTopRight = nullptr;
    CPushButton *m_btnTopLeft = nullptr;
    CPushButton *m_btnRight = nullptr;
    CPushButton *m_btnBottom = nullptr;
    CPushButton *m_btnBottomLeft = nullptr;
    CPushButton *m_btnBottomRight = nullptr;
    CPushButton *m_btnLeft = nullptr;
    CPushButton *m_btnCenter = nullptr;
    QSize m_padSize;

private:
    // A button of the pad clipped to the polygon of the given points.
    CPushButton *MakeButton(const QPolygon &shape);
    CPushButton *MakeSector(const QPoint *outer, const QPoint *inner, std::initializer_list<int> outerIndexes,
                            std::initializer_list<int> innerIndexes);
};
