#pragma once

#include "frame/TitleDialog.h"

#include <QRect>

#include <memory>

namespace wdconf {

class Ui_COSDPlaseSetDlg;

// The placement area's coordinate space on both axes.
constexpr int kOsdSpace = 8192;

// Places the name and time labels of a channel's on-screen display by
// dragging them across a picture-sized area. Positions go in and come out in
// 0-8192 on both axes, whatever the area's size. GUI thread.
class COSDPlaseSetDlg : public CTitleDialog {
    Q_OBJECT
public:
    explicit COSDPlaseSetDlg(QWidget *parent = nullptr);
    ~COSDPlaseSetDlg() override;

    // left and top are held to 0-8192; a label that does not take part is
    // hidden and its results stay as given.
    void SetInitNameOsdPose(int left, int top, bool show);
    void SetInitTimeOsdPose(int left, int top, bool show);
    void Translate();

    int NameLeft() const { return m_nNameLeft; }
    int NameTop() const { return m_nNameTop; }
    int TimeLeft() const { return m_nTimeLeft; }
    int TimeTop() const { return m_nTimeTop; }
    const Ui_COSDPlaseSetDlg &Form() const { return *m_ui; }
    // The placement area as laid out when the dialog was built.
    QRect BackRect() const { return m_backRect; }

public slots:
    void slot_onBtnOK();
    void slot_onCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void PlaceLabel(QLabel *label, int left, int top, bool show);
    // Moves a dragged label to the mouse, within the area; true when moved.
    bool DragTo(QLabel *label, const QPoint &grab, const QPoint &mouse, int &left, int &top);

    std::unique_ptr<Ui_COSDPlaseSetDlg> m_ui;
    QWidget *m_inner = nullptr;
    QRect m_backRect;
    bool m_bNameDrag = false;
    bool m_bTimeDrag = false;
    QPoint m_nameGrab;
    QPoint m_timeGrab;
    int m_nNameLeft = 0;
    int m_nNameTop = 0;
    int m_nTimeLeft = 0;
    int m_nTimeTop = 0;
};

} // namespace wdconf
