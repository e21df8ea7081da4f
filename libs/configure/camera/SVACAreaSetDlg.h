#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>

namespace wdconf {

class Ui_CSVACAreaSetDlg;

// One region of interest as the SVAC record keeps it: edges in device
// coordinates, 0 to 8192 across the whole picture.
struct SvacRegionEntry {
    uint8_t enable;
    uint8_t reserved1;
    uint8_t motion;
    uint8_t reserved2;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(SvacRegionEntry) == 20, "a region entry is 20 bytes");

constexpr int kSvacRegionCount = 4;
constexpr int kSvacRegionBytes = kSvacRegionCount * static_cast<int>(sizeof(SvacRegionEntry));
// Device coordinates span this on both axes.
constexpr int kSvacDeviceSpan = 8192;
// A picture cell is 32 x 32 pixels and shows as 15 x 15 on the panel.
constexpr int kSvacCellShift = 5;
constexpr int kSvacPanelCell = 15;
// The smallest picture the dialog lays out: one cell.
constexpr int kSvacMinPicture = 32;

// Places the first two regions of interest of one SVAC channel on a grid
// shaped like the picture (one 32 x 32-pixel cell per 15 x 15 panel pixels)
// and marks each as enabled and as a motion region. The page fills the
// picture size and the four entries, calls ChangeDlgSet and runs it; OK
// writes the rectangles back into entries 0 and 1 by item id, entries 2 and
// 3 pass through. A picture under 32 x 32 gets no layout and no regions.
// GUI thread.
class CSVACAreaSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSVACAreaSetDlg(QWidget *parent = nullptr);
    ~CSVACAreaSetDlg() override;

    void ChangeDlgSet();
    void RefreshAllPanelItem();

    // Panel rectangle from source size (sw, sh) to destination size (dw, dh)
    // on the picture's cell grid; false, out untouched, when a size or the
    // picture is too small. in and out may be the same rectangle.
    bool CoverRect(int sw, int sh, int dw, int dh, const QRect *in, QRect &out) const;
    // The same on the cell grid of a picture of picWidth x picHeight.
    static bool CoverRect(int sw, int sh, int dw, int dh, int picWidth, int picHeight, const QRect *in, QRect &out);
    static bool CoverRectToRect(const QRect &in, int sw, int sh, QRect &out, int dw, int dh);
    // Device coordinates to cell indices (left and top even, right and
    // bottom odd); false when under two cells either way or negative.
    static bool CoverPoint8192(int picWidth, int picHeight, QRect &out, const QRect &in);
    static bool CoverRectToPoint(int &w, int &h, int &left, int &right, int &top, int &bottom, const QRect &in, int gx,
                                 int gy);
    static bool CoverPointToRect(int &w, int &h, int left, int right, int top, int bottom, QRect &out, int gx, int gy);
    // A panel rectangle to device coordinates in entry id (0 or 1), refused
    // when it is under two cells or meets the other region's cells.
    bool FormatRect(int pw, int ph, QRect *rect, int id);
    // The panel's format callback; user is the dialog.
    static bool FormatRect(int pw, int ph, QRect *rect, int id, unsigned long user);

    const Ui_CSVACAreaSetDlg &Form() const { return *m_ui; }

    int m_nPicWidth = -1;
    int m_nPicHeight = -1;
    SvacRegionEntry m_regions[kSvacRegionCount] = {};

public slots:
    void slot_OnBtnOK();
    void slot_OnBtnCancel();
    void slot_onEnableChanged(int state);
    void slot_onMotionChanged(int state);
    void slot_CurrentItemID(int id);
    void slot_Closewindow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool PictureUsable() const;
    void StoreFlags(bool enabled, bool motion);

    std::unique_ptr<Ui_CSVACAreaSetDlg> m_ui;
    bool m_bDrag = false;
    QPoint m_dragDialogPos;
    QPoint m_dragPressGlobal;
};

} // namespace wdconf
