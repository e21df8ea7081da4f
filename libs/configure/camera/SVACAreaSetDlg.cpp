/*
 * Edits the regions of a camera picture on a grid panel and converts them between device units,
 * picture cells and panel pixels. ChangeDlgSet needs the picture size and m_regions filled in; it
 * sizes the dialog, then turns each entry into a panel rectangle. While the operator works, the
 * panel calls the static FormatRect to snap rectangles, and check box changes go straight into
 * m_regions. OK converts the panel's rectangles back into m_regions.
 */
#include "SVACAreaSetDlg.h"

#include "ui_SVACAreaSetDlg.h"

#include "GlobalConfData.h"
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace wdconf {
namespace {

// The band at the top by which the dialog is dragged.
constexpr int kSvacDragBand = 23;
// Height of the title band.
constexpr int kSvacTitleHeight = 23;

// Holds the value at the int limits instead of letting a large 64-bit result wrap around.
int SvacToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Both corners are inclusive, so the width is right - left + 1.
QRect SvacEdges(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return QRect(QPoint(SvacToInt(left), SvacToInt(top)), QPoint(SvacToInt(right), SvacToInt(bottom)));
}

int64_t SvacDeviceClamp(int64_t v)
{
    return std::clamp<int64_t>(v, 0, kSvacDeviceSpan);
}

// A panel edge pair to device coordinates: 0 for a size of 0 or a negative
// edge, then held to the device span.
void SvacToDevice(int a, int b, int span, int64_t &da, int64_t &db)
{
    // One negative edge zeroes both, so the pair never describes half a region.
    if (span <= 0 || a < 0 || b < 0) {
        da = db = 0;
        return;
    }
    // Widened before the multiplication, as edge times span may not fit an int.
    da = SvacDeviceClamp(int64_t(a) * kSvacDeviceSpan / span);
    db = SvacDeviceClamp(int64_t(b) * kSvacDeviceSpan / span);
}

} // namespace

CSVACAreaSetDlg::CSVACAreaSetDlg(QWidget *parent) :
    QDialog(parent), m_ui(std::make_unique<Ui_CSVACAreaSetDlg>())
{
    setObjectName(QStringLiteral("CSVACAreaSetDlg"));
    // The selector uses the object name set above; with another name the background and border
    // would not apply.
    setStyleSheet(QStringLiteral(
        "QDialog#CSVACAreaSetDlg{border: 1px solid #cccccc;border-radius:6px;background:rgba(174,177,185, 255);}"));
    // Without a window frame the system gives no title bar, so m_btnClose and the mouse handlers
    // below do the closing and moving.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_ui->setupUi(this);
    ConfSetTexts({{m_ui->m_ckEnable, QT_TR_NOOP("Config.Enable")},
                  {m_ui->m_ckMotion, QT_TR_NOOP("Config.MotionDetectConfig")},
                  {m_ui->m_btnOK, QT_TR_NOOP("OK")},
                  {m_ui->m_btnCancel, QT_TR_NOOP("Cancel")}});
    m_ui->m_title->setStyleSheet(QStringLiteral(
        "QFrame#m_title{border: 0px outset gray;border-bottom: 1px solid #cccccc;border-top-left-radius:6px;"
        "border-top-right-radius:6px;background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 "
        "rgba(249, 249, 249, 255),stop:1 rgba(221, 218, 217, "
        "255));}QToolButton{border:0px;border-radius:3px;}"
        "QToolButton:hover{border:1px solid #cccccc;}"));
    // Dark text on the dialog's light grey, whatever the program's palette.
    const QString boxStyle = QStringLiteral(
        "QCheckBox{color:rgb(32, 32, 32);}QCheckBox::indicator{width:11px;height:11px;border:1px solid "
        "rgb(64, 64, 64);background:rgb(250, 250, 250);}QCheckBox::indicator:checked{background:rgb(0, 102, 204);}");
    m_ui->m_ckEnable->setStyleSheet(boxStyle);
    m_ui->m_ckMotion->setStyleSheet(boxStyle);
    m_ui->m_btnClose->setIcon(QIcon(
        CGlobalConfData::Instance()->GetIconPath(QStringLiteral("close_gray"), QStringLiteral("MainWnd"))));
    connect(m_ui->m_btnOK, &QPushButton::clicked, this, &CSVACAreaSetDlg::slot_OnBtnOK);
    connect(m_ui->m_btnCancel, &QPushButton::clicked, this, &CSVACAreaSetDlg::slot_OnBtnCancel);
    connect(m_ui->m_ckEnable, &QCheckBox::stateChanged, this, &CSVACAreaSetDlg::slot_onEnableChanged);
    connect(m_ui->m_ckMotion, &QCheckBox::stateChanged, this, &CSVACAreaSetDlg::slot_onMotionChanged);
    connect(m_ui->m_GridPanel, &CGridPanel::sig_currentSelItemID, this, &CSVACAreaSetDlg::slot_CurrentItemID);
    connect(m_ui->m_btnClose, &QToolButton::clicked, this, &CSVACAreaSetDlg::slot_Closewindow);
}

CSVACAreaSetDlg::~CSVACAreaSetDlg() = default;

bool CSVACAreaSetDlg::PictureUsable() const
{
    // One cell at least, and no more columns or rows than device units, so
    // that a unit per cell is at least 1.
    return m_nPicWidth >= kSvacMinPicture && m_nPicHeight >= kSvacMinPicture &&
           (m_nPicWidth >> kSvacCellShift) <= kSvacDeviceSpan && (m_nPicHeight >> kSvacCellShift) <= kSvacDeviceSpan;
}

bool CSVACAreaSetDlg::CoverRect(int sw, int sh, int dw, int dh, const QRect *in, QRect &out) const
{
    return CoverRect(sw, sh, dw, dh, m_nPicWidth, m_nPicHeight, in, out);
}

// Goes through cell numbers: an edge becomes a column of the source, then that column's start in
// the target. With 22 columns and both widths 353, the usable width is 352 and a cell is 16, so a
// left edge of 37 falls in column 2 and comes out as 32. Edges are thus always rounded down for
// positive input.
bool CSVACAreaSetDlg::CoverRect(int sw, int sh, int dw, int dh, int picWidth, int picHeight, const QRect *in,
                                QRect &out)
{
    if (!in || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || picWidth < kSvacMinPicture ||
        picHeight < kSvacMinPicture)
        return false;
    const int64_t cx = picWidth >> kSvacCellShift;
    const int64_t cy = picHeight >> kSvacCellShift;
    // Trimmed to a whole number of units per cell, so that spare pixels at the end do not shift
    // the column numbers.
    const int64_t ax = sw - sw % cx;
    const int64_t ay = sh - sh % cy;
    // A source smaller than one unit per cell has nothing to divide by.
    if (ax <= 0 || ay <= 0)
        return false;
    const int64_t kx = (dw - dw % cx) / cx;
    const int64_t ky = (dh - dh % cy) / cy;
    const int64_t l = in->left() * cx / ax;
    const int64_t t = in->top() * cy / ay;
    const int64_t r = in->right() * cx / ax;
    const int64_t b = in->bottom() * cy / ay;
    // When both edges fall in one cell the far edge moves two cells on: left 37 and right 40 are
    // both column 2, and with cells of 16 become 32 and 64. The input is fully read by now, so in
    // and out may be the same rectangle, as they are in FormatRect.
    out = SvacEdges(kx * l, ky * t, r > l ? kx * r : kx * (r + 2), b > t ? ky * b : ky * (b + 2));
    return true;
}

// Plain scaling, with no snapping to cells: 100 in a width of 400 becomes 200 in 800. A negative
// edge or an empty source size sets both edges of that axis to 0, and the results are held between
// 0 and the target size.
bool CSVACAreaSetDlg::CoverRectToRect(const QRect &in, int sw, int sh, QRect &out, int dw, int dh)
{
    int64_t l = 0, r = 0, t = 0, b = 0;
    if (sw > 0 && in.left() >= 0 && in.right() >= 0) {
        l = int64_t(in.left()) * dw / sw;
        r = int64_t(in.right()) * dw / sw;
    }
    if (sh > 0 && in.top() >= 0 && in.bottom() >= 0) {
        t = int64_t(in.top()) * dh / sh;
        b = int64_t(in.bottom()) * dh / sh;
    }
    const auto hold = [](int64_t v, int most) { return std::min<int64_t>(std::max<int64_t>(v, 0), most); };
    out = SvacEdges(hold(l, dw), hold(t, dh), hold(r, dw), hold(b, dh));
    return true;
}

// Turns device edges into cell numbers widened to whole pairs: a left edge in column 5 goes to 4
// and a right edge in column 8 to 9. Once the picture size passes, out is written even if the
// result is false, which happens for a negative start or for edges in reverse order.
bool CSVACAreaSetDlg::CoverPoint8192(int picWidth, int picHeight, QRect &out, const QRect &in)
{
    if (picWidth < kSvacMinPicture || picHeight < kSvacMinPicture)
        return false;
    const int64_t c = picWidth >> kSvacCellShift;
    const int64_t r = picHeight >> kSvacCellShift;
    const int64_t l = (c * in.left() / kSvacDeviceSpan) & ~int64_t(1);
    const int64_t rt = (c * in.right() / kSvacDeviceSpan) | 1;
    const int64_t t = (r * in.top() / kSvacDeviceSpan) & ~int64_t(1);
    const int64_t b = (r * in.bottom() / kSvacDeviceSpan) | 1;
    out = SvacEdges(l, t, rt, b);
    return rt + 1 - l >= 2 && b + 1 - t >= 2 && l >= 0 && t >= 0;
}

// Gives the cell numbers of a rectangle's edges. w and h are changed for the caller too: 353 with
// 22 columns becomes 352. As in CoverRect, a far edge not beyond the near one is moved on by two
// cells.
bool CSVACAreaSetDlg::CoverRectToPoint(int &w, int &h, int &left, int &right, int &top, int &bottom, const QRect &in,
                                       int gx, int gy)
{
    if (gx <= 0 || gy <= 0)
        return false;
    w -= w % gx;
    h -= h % gy;
    if (w <= 0 || h <= 0)
        return false;
    left = SvacToInt(int64_t(gx) * in.left() / w);
    top = SvacToInt(int64_t(gy) * in.top() / h);
    right = SvacToInt(int64_t(gx) * in.right() / w);
    bottom = SvacToInt(int64_t(gy) * in.bottom() / h);
    if (right <= left)
        right = SvacToInt(int64_t(right) + 2);
    if (bottom <= top)
        bottom = SvacToInt(int64_t(bottom) + 2);
    return true;
}

// The way back from CoverRectToPoint: with w 353 and 22 columns a cell is 16, so column 2 gives
// 32. A size smaller than the cell count is trimmed to 0, and then all edges are 0.
bool CSVACAreaSetDlg::CoverPointToRect(int &w, int &h, int left, int right, int top, int bottom, QRect &out, int gx,
                                       int gy)
{
    if (gx <= 0 || gy <= 0)
        return false;
    w -= w % gx;
    h -= h % gy;
    const int64_t ux = w / gx;
    const int64_t uy = h / gy;
    out = SvacEdges(left * ux, top * uy, right * ux, bottom * uy);
    return true;
}

// Accepts a panel rectangle for region id and stores it in device units, unless it meets the other
// region. Only ids 0 and 1 pass, since 1 - id picks the other entry.
bool CSVACAreaSetDlg::FormatRect(int pw, int ph, QRect *rect, int id)
{
    if (!rect || (id != 0 && id != 1) || !PictureUsable())
        return false;
    int64_t l = 0, r = 0, t = 0, b = 0;
    SvacToDevice(rect->left(), rect->right(), pw, l, r);
    SvacToDevice(rect->top(), rect->bottom(), ph, t, b);
    QRect mine;
    if (!CoverPoint8192(m_nPicWidth, m_nPicHeight, mine, SvacEdges(l, t, r, b)))
        return false;
    const SvacRegionEntry &other = m_regions[1 - id];
    QRect theirs;
    CoverPoint8192(m_nPicWidth, m_nPicHeight, theirs,
                   SvacEdges(other.left, other.top, int64_t(other.right) - 1, int64_t(other.bottom) - 1));
    // Compared as cell pairs, not pixels: a region reaching column 9 is refused if the other
    // starts there, because that start is widened to column 8.
    if (mine.intersects(theirs))
        return false;
    SvacRegionEntry &entry = m_regions[id];
    entry.left = static_cast<int32_t>(l);
    entry.top = static_cast<int32_t>(t);
    entry.right = static_cast<int32_t>(r);
    entry.bottom = static_cast<int32_t>(b);
    return true;
}

// The panel's callback; user is the dialog pointer that ChangeDlgSet registers. Equal source and
// target sizes make CoverRect snap the rectangle in place, and false makes the panel refuse it.
bool CSVACAreaSetDlg::FormatRect(int pw, int ph, QRect *rect, int, unsigned long user)
{
    const auto *dialog = reinterpret_cast<const CSVACAreaSetDlg *>(user);
    return dialog && rect && dialog->CoverRect(pw, ph, pw, ph, rect, *rect);
}

void CSVACAreaSetDlg::ChangeDlgSet()
{
    if (!PictureUsable())
        return;
    const int c = m_nPicWidth >> kSvacCellShift;
    const int r = m_nPicHeight >> kSvacCellShift;
    const int panelWidth = c * kSvacPanelCell;
    const int panelHeight = r * kSvacPanelCell;

    m_ui->m_title->setGeometry(0, 0, panelWidth + 21, kSvacTitleHeight);
    // The extra pixel keeps the closing line of the last column and row inside the panel. The size
    // must be set before SetRowCol, which divides it into cells.
    m_ui->m_GridPanel->setGeometry(10, 33, panelWidth + 1, panelHeight + 1);
    m_ui->m_GridPanel->SetRowCol(r, c);
    // The width is a margin of 10 on each side plus the panel's panelWidth + 1.
    resize(panelWidth + 21, panelHeight + 84);
    m_ui->m_ckEnable->setGeometry(10, panelHeight + 35, 100, m_ui->m_ckEnable->height());
    m_ui->m_ckMotion->setGeometry(119, panelHeight + 35, 160, m_ui->m_ckMotion->height());
    const int buttonTop = m_ui->m_ckMotion->geometry().bottom() + 10;
    m_ui->m_btnOK->setGeometry((panelWidth + 30) / 2 - 50, buttonTop, 75, 23);
    m_ui->m_btnCancel->setGeometry((panelWidth + 30) / 2 + 50, buttonTop, 75, 23);

    // Edges go out to even columns and rows on the left and top and to odd
    // ones on the right and bottom, so a region covers whole cell pairs.
    const int64_t ux = kSvacDeviceSpan / c;
    // Both units are at least 1 because PictureUsable limits the cell counts, so the divisions
    // below have no zero divisor.
    const int64_t uy = kSvacDeviceSpan / r;
    QRect rects[2];
    for (int i = 0; i < 2; ++i) {
        const SvacRegionEntry &e = m_regions[i];
        const int64_t lc = (SvacDeviceClamp(e.left) / ux) & ~int64_t(1);
        // The edge counts as exclusive here: a right edge at 6 * ux belongs to column 5, whereas
        // without the subtraction it would reach column 7.
        const int64_t rc = ((SvacDeviceClamp(e.right) - 1) / ux) | 1;
        const int64_t tr = (SvacDeviceClamp(e.top) / uy) & ~int64_t(1);
        const int64_t br = ((SvacDeviceClamp(e.bottom) - 1) / uy) | 1;
        const QRect device = SvacEdges(lc * ux, tr * uy, rc * ux, br * uy);
        QRect cells;
        if (!CoverRect(kSvacDeviceSpan, kSvacDeviceSpan, c, r, &device, cells))
            continue;
        // An odd far column moves to the boundary after it: column 5 ends at 6 cells, while an
        // even start such as 4 stays. slot_OnBtnOK takes that step back.
        const auto edge = [](int v) { return int64_t(v > 0 && v % 2 == 1 ? v + 1 : v) * kSvacPanelCell; };
        rects[i] = SvacEdges(edge(cells.left()), edge(cells.top()), edge(cells.right()), edge(cells.bottom()));
    }
    // Must precede SetRect, since the panel places nothing without a callback.
    m_ui->m_GridPanel->SetFormatRect(&CSVACAreaSetDlg::FormatRect, reinterpret_cast<unsigned long>(this));
    m_ui->m_GridPanel->SetRect(rects, 2, 2);
}

// Works on items that exist, so it has an effect only after ChangeDlgSet has created them; a
// region whose rectangle was refused is passed over.
void CSVACAreaSetDlg::RefreshAllPanelItem()
{
    for (int i = 0; i < kSvacRegionCount; ++i)
        m_ui->m_GridPanel->RefreshPanelItem(m_regions[i].enable != 0, m_regions[i].motion != 0, i);
}

void CSVACAreaSetDlg::slot_OnBtnOK()
{
    const int c = m_ui->m_GridPanel->width() / kSvacPanelCell;
    const int r = m_ui->m_GridPanel->height() / kSvacPanelCell;
    // Each rectangle goes back to the entry of its item's id.
    for (int id = 0; id < kSvacRegionCount; ++id) {
        QRect panel;
        if (!m_ui->m_GridPanel->GetRectByID(id, panel))
            continue;
        // Takes one from the far edges to undo the step to the boundary: a right edge at 6 cells
        // is column 5 again, and reopening the dialog gives the same rectangle.
        const QRect cells(QPoint(panel.left() / kSvacPanelCell, panel.top() / kSvacPanelCell),
                          QPoint(panel.right() / kSvacPanelCell - 1, panel.bottom() / kSvacPanelCell - 1));
        QRect device(QPoint(0, 0), QPoint(-1, -1));
        // A failed conversion stores an empty rectangle, with right and bottom at -1. A region
        // without an item is skipped above and keeps its old edges.
        if (!CoverRect(c, r, kSvacDeviceSpan, kSvacDeviceSpan, &cells, device))
            device = QRect(QPoint(0, 0), QPoint(-1, -1));
        SvacRegionEntry &entry = m_regions[id];
        entry.left = device.left();
        entry.top = device.top();
        entry.right = device.right();
        entry.bottom = device.bottom();
    }
    accept();
}

void CSVACAreaSetDlg::slot_OnBtnCancel()
{
    reject();
}

void CSVACAreaSetDlg::slot_Closewindow()
{
    reject();
}

// The panel sets its selection before it emits this id, so the writes that the check boxes set off
// through StoreFlags land in the same entry.
void CSVACAreaSetDlg::slot_CurrentItemID(int id)
{
    if (id < 0 || id >= kSvacRegionCount)
        return;
    // The motion flag is read first: showing the enabled flag writes both
    // check boxes into the entry.
    const bool motion = m_regions[id].motion != 0;
    m_ui->m_ckEnable->setCheckState(m_regions[id].enable ? Qt::Checked : Qt::Unchecked);
    m_ui->m_ckMotion->setCheckState(motion ? Qt::Checked : Qt::Unchecked);
}

// Recolours the selected item and writes its flags at once, without waiting for OK. With nothing
// selected, neither happens.
void CSVACAreaSetDlg::StoreFlags(bool enabled, bool motion)
{
    m_ui->m_GridPanel->RefreshPanelItem(enabled, motion, -1);
    int id = -1;
    if (!m_ui->m_GridPanel->GetSelItemID(id) || id < 0 || id >= kSvacRegionCount)
        return;
    m_regions[id].enable = enabled ? 1 : 0;
    m_regions[id].motion = motion ? 1 : 0;
}

void CSVACAreaSetDlg::slot_onEnableChanged(int state)
{
    // The changed box's state comes from the signal, the other's from its widget.
    StoreFlags(state == Qt::Checked, m_ui->m_ckMotion->checkState() == Qt::Checked);
}

void CSVACAreaSetDlg::slot_onMotionChanged(int state)
{
    StoreFlags(m_ui->m_ckEnable->checkState() == Qt::Checked, state == Qt::Checked);
}

void CSVACAreaSetDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event->position().y() < kSvacDragBand) {
        m_bDrag = true;
        m_dragDialogPos = pos();
        // Kept in screen coordinates, because the dialog itself moves during the drag.
        m_dragPressGlobal = event->globalPosition().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void CSVACAreaSetDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDrag)
        move(m_dragDialogPos + (event->globalPosition().toPoint() - m_dragPressGlobal));
    QWidget::mouseMoveEvent(event);
}

void CSVACAreaSetDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDrag = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace wdconf
