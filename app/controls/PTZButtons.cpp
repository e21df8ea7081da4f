/*
 * Lays nine full-size buttons over the same area and lets masks decide which of them the pointer
 * hits. The constructor takes pictures, pad size and radii from the skin, computes 16 points on an
 * outer and an inner circle, and hands the arrays to the createButton methods, which pick points
 * by index and end in MakeButton. The pad size must be set before the first button is made, since
 * MakeButton sizes by it. The index lists depend on getPointFormCircle's mirrored layout, so the
 * two must change together.
 */
#include "PTZButtons.h"

#include "GlobalAppData.h"
#include "PushButton.h"

#include <QPolygon>
#include <QRegion>

#include <cmath>

namespace {

const int kCirclePoints = 8; // per half circle: 16 points at 22.5 degrees
const double kPi = 3.1415927;

// Halves go towards plus infinity: 2.5 gives 3, -2.5 gives -2.
int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

CPTZButtons::CPTZButtons(QWidget *parent)
    : QWidget(parent)
{
    const CGlobalAppData *data = CGlobalAppData::Instance();
    QString normal;
    QString hover;
    QString checked;
    QString disable;
    data->GetPicturePath(QStringLiteral("PTZ_DIRECTION"), normal, hover, checked, disable,
                         CAppSkin::kPictureFile);
    // The pad disabled (no PTZ for the pane) shows the group's disabled picture.
    setStyleSheet(QStringLiteral("QToolButton{background-image:url(%1);} QToolButton:hover{background-image:url(%2);}"
                                 "\t\tQToolButton:pressed,QToolButton:checked{background-image:url(%3);}"
                                 "QToolButton:disabled{background-image:url(%4);}")
                      .arg(normal, hover, checked, disable));

    m_padSize = data->Skin().ptzPadSize;
    setFixedSize(m_padSize);

    QPoint outer[2 * kCirclePoints];
    QPoint inner[2 * kCirclePoints];
    getPointFormCircle(data->Skin().ptzOutRadius, kCirclePoints, outer);
    getPointFormCircle(data->Skin().ptzInRadius, kCirclePoints, inner);

    createButtonTop(outer, inner);
    createButtonTopRight(outer, inner);
    createButtonRight(outer, inner);
    createButtonBottomRight(outer, inner);
    createButtonBottom(outer, inner);
    createButtonBottomLeft(outer, inner);
    createButtonLeft(outer, inner);
    createButtonTopLeft(outer, inner);
    createButtonCenter(inner);
}

void CPTZButtons::getPointFormCircle(double radius, int count, QPoint *out)
{
    // An odd count has no points at the quarter turns; out is then left untouched.
    if (count <= 0 || count % 2 != 0)
        return;
    // The centre does not depend on the radius asked for, which keeps the inner circle concentric
    // with the outer one.
    const int c = CGlobalAppData::Instance()->Skin().ptzOutRadius;
    const int r = RoundHalfUp(radius);
    const int quarter = count / 2;
    // The quarter points need no sine: with count 8 they are 0 up, 4 right, 8 down and 12 left.
    out[0] = QPoint(c, c - r);
    out[quarter] = QPoint(c + r, c);
    out[2 * quarter] = QPoint(c, c + r);
    out[3 * quarter] = QPoint(c - r, c);
    // With radius and c both 100, j = 1 is 22.5 degrees: a = 38 and b = 92, so points 1, 5, 9 and
    // 13 are (138, 8), (138, 192), (62, 192) and (62, 8). Point 5 therefore lies next to the
    // bottom, and 7 next to the right.
    for (int j = 1; j < quarter; ++j) {
        const double angle = j * kPi / count;
        const int a = RoundHalfUp(radius * std::sin(angle));
        const int b = RoundHalfUp(radius * std::cos(angle));
        out[j] = QPoint(c + a, c - b);
        out[quarter + j] = QPoint(c + a, c + b);
        out[2 * quarter + j] = QPoint(c - a, c + b);
        out[3 * quarter + j] = QPoint(c - a, c - b);
    }
}

CPushButton *CPTZButtons::MakeButton(const QPolygon &shape)
{
    auto *button = new CPushButton(this);
    // At full pad size the background picture from the pad's style sheet lines up in each button,
    // and the mask shows just that button's part of it.
    button->setFixedSize(m_padSize);
    const QRegion region(shape, Qt::OddEvenFill);
    button->setMask(region);
    // An empty mask would leave the whole square pressable: a skin without
    // radii gives a pad without buttons.
    if (region.isEmpty())
        button->hide();
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton{border: 1px outset rgb(19, 19, 19);}"));
    return button;
}

// The outer points go one way and the inner ones back, so the outline closes into a ring piece
// without crossing itself; a crossing would leave holes under the odd-even fill.
CPushButton *CPTZButtons::MakeSector(const QPoint *outer, const QPoint *inner, std::initializer_list<int> outerIndexes,
                                     std::initializer_list<int> innerIndexes)
{
    QPolygon shape;
    for (int i : outerIndexes)
        shape << outer[i];
    for (int i : innerIndexes)
        shape << inner[i];
    return MakeButton(shape);
}

void CPTZButtons::createButtonTop(const QPoint *outer, const QPoint *inner)
{
    m_btnTop = MakeSector(outer, inner, {13, 0, 1}, {1, 0, 13});
}

void CPTZButtons::createButtonTopRight(const QPoint *outer, const QPoint *inner)
{
    m_btnTopRight = MakeSector(outer, inner, {1, 2, 3}, {3, 2, 1});
}

// Points 3, 4 and 7 lie at 67.5, 90 and 112.5 degrees clockwise from the top, a sector of 45
// degrees about the right.
void CPTZButtons::createButtonRight(const QPoint *outer, const QPoint *inner)
{
    m_btnRight = MakeSector(outer, inner, {3, 4, 7}, {7, 4, 3});
}

void CPTZButtons::createButtonBottomRight(const QPoint *outer, const QPoint *inner)
{
    m_btnBottomRight = MakeSector(outer, inner, {7, 6, 5}, {5, 6, 7});
}

void CPTZButtons::createButtonBottom(const QPoint *outer, const QPoint *inner)
{
    m_btnBottom = MakeSector(outer, inner, {5, 8, 9}, {9, 8, 5});
}

void CPTZButtons::createButtonBottomLeft(const QPoint *outer, const QPoint *inner)
{
    m_btnBottomLeft = MakeSector(outer, inner, {9, 10, 11}, {11, 10, 9});
}

void CPTZButtons::createButtonLeft(const QPoint *outer, const QPoint *inner)
{
    m_btnLeft = MakeSector(outer, inner, {11, 12, 15}, {15, 12, 11});
}

void CPTZButtons::createButtonTopLeft(const QPoint *outer, const QPoint *inner)
{
    m_btnTopLeft = MakeSector(outer, inner, {13, 14, 15}, {15, 14, 13});
}

void CPTZButtons::createButtonCenter(const QPoint *inner)
{
    QPolygon shape;
    // The second and fourth quadrants are read backwards (7, 6, 5 and 15, 14, 13) so that the
    // outline runs once round; plain order would cross itself.
    for (int i : {0, 1, 2, 3, 4, 7, 6, 5, 8, 9, 10, 11, 12, 15, 14, 13})
        shape << inner[i];
    m_btnCenter = MakeButton(shape);
    // Toggle mode needs a checkable button: the release reports start or stop by isChecked(),
    // which would otherwise stay false.
    m_btnCenter->setCheckable(true);
    m_btnCenter->m_bToggle = true;
}
