/*
 * Lets the operator place a channel's name and time labels by dragging them over a fixed-size
 * area. Positions are held in a square coordinate space from 0 to kOsdSpace, independent of the
 * area's pixel size: PlaceLabel scales them to pixels and DragTo scales them back. The event
 * filter on the two labels records where a label was grabbed and hands its moves to the dialog's
 * mouseMoveEvent, which does the drag. The initial positions are to be set before the dialog is
 * shown.
 */
#include "OSDPlaseSetDlg.h"

#include "ui_OSDPlaseSetDlg.h"

#include "GlobalConfData.h"
#include "PageHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace wdconf {
namespace {

// These sizes keep a label inside the area, both when it is placed and while it is dragged.
constexpr int kOsdLabelWidth = 80;
constexpr int kOsdLabelHeight = 20;
// The title bar above the content.
constexpr int kOsdTitleBarHeight = 23;

} // namespace

COSDPlaseSetDlg::COSDPlaseSetDlg(QWidget *parent) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_COSDPlaseSetDlg>())
{
    m_inner = new QWidget(this);
    m_ui->setupUi(m_inner);
    contentLayout()->addWidget(m_inner);
    m_ui->m_backWidget->setAttribute(Qt::WA_StyledBackground);
    m_ui->m_bottomwidget->setAttribute(Qt::WA_StyledBackground);
    // The area starts at the content's top-left corner, right under the
    // title bar; its size is fixed, so its rectangle is known before layout.
    m_backRect = QRect(0, 0, m_ui->m_backWidget->width(), m_ui->m_backWidget->height());
    m_ui->m_lbName->installEventFilter(this);
    m_ui->m_lbTime->installEventFilter(this);
    Translate();
    const QString style = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                       QStringLiteral("OEMStyle.conf"));
    m_ui->m_btnOK->setStyleSheet(style);
    m_ui->m_btnCancel->setStyleSheet(style);
    connect(m_ui->m_btnOK, &QToolButton::clicked, this, &COSDPlaseSetDlg::slot_onBtnOK);
    connect(m_ui->m_btnCancel, &QToolButton::clicked, this, &COSDPlaseSetDlg::slot_onCancel);
}

COSDPlaseSetDlg::~COSDPlaseSetDlg() = default;

void COSDPlaseSetDlg::Translate()
{
    m_ui->m_btnOK->setText(ConfTr("OK"));
    m_ui->m_btnCancel->setText(ConfTr("Cancel"));
}

void COSDPlaseSetDlg::PlaceLabel(QLabel *label, int left, int top, bool show)
{
    if (!show) {
        label->hide();
        return;
    }
    label->show();
    // Multiplying before dividing keeps the integer precision. The cap keeps the label inside: in
    // an area 400 wide, a left of kOsdSpace gives 400 and is pulled back to 320.
    const int x = std::min(left * m_backRect.width() / kOsdSpace, m_backRect.width() - kOsdLabelWidth);
    const int y = std::min(top * m_backRect.height() / kOsdSpace, m_backRect.height() - kOsdLabelHeight);
    label->move(x, y);
}

void COSDPlaseSetDlg::SetInitNameOsdPose(int left, int top, bool show)
{
    m_ui->m_lbName->setText(ConfTr("Config.OSDName"));
    // The clamped position is stored even when the label is hidden, so a hidden label keeps its
    // coordinates.
    m_nNameLeft = std::clamp(left, 0, kOsdSpace);
    m_nNameTop = std::clamp(top, 0, kOsdSpace);
    PlaceLabel(m_ui->m_lbName, m_nNameLeft, m_nNameTop, show);
}

void COSDPlaseSetDlg::SetInitTimeOsdPose(int left, int top, bool show)
{
    m_ui->m_lbTime->setText(ConfTr("Config.OSDTime"));
    m_nTimeLeft = std::clamp(left, 0, kOsdSpace);
    m_nTimeTop = std::clamp(top, 0, kOsdSpace);
    PlaceLabel(m_ui->m_lbTime, m_nTimeLeft, m_nTimeTop, show);
}

bool COSDPlaseSetDlg::eventFilter(QObject *watched, QEvent *event)
{
    const bool name = watched == m_ui->m_lbName;
    const bool time = watched == m_ui->m_lbTime;
    if (name || time) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The grab point is in the label's own coordinates, so the label does not jump to the
            // cursor when the drag starts.
            const QPoint grab = static_cast<QMouseEvent *>(event)->position().toPoint();
            (name ? m_bNameDrag : m_bTimeDrag) = true;
            (name ? m_nameGrab : m_timeGrab) = grab;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            (name ? m_bNameDrag : m_bTimeDrag) = false;
        } else if (event->type() == QEvent::MouseMove && (m_bNameDrag || m_bTimeDrag)) {
            // The grabbed label gets the moves; they drive the dialog's drag,
            // once, in the dialog's coordinates.
            auto *move = static_cast<QMouseEvent *>(event);
            const QPoint inDialog = mapFromGlobal(move->globalPosition().toPoint());
            QMouseEvent forwarded(QEvent::MouseMove, QPointF(inDialog), move->globalPosition(), move->button(),
                                  move->buttons(), move->modifiers());
            mouseMoveEvent(&forwarded);
            // Consuming the move stops it from also reaching the dialog through the label's
            // parents, which would run the drag twice.
            return true;
        }
    }
    return CTitleDialog::eventFilter(watched, event);
}

bool COSDPlaseSetDlg::DragTo(QLabel *label, const QPoint &grab, const QPoint &mouse, int &left, int &top)
{
    const int x = mouse.x() - grab.x();
    // The mouse is in dialog coordinates and the label in area coordinates, so the title bar comes
    // off too: mouse y 100 with grab y 5 gives 72.
    const int y = mouse.y() - grab.y() - kOsdTitleBarHeight;
    // A move outside the area on either axis is dropped whole, so the label stays at its last
    // accepted spot and does not slide along the edge.
    if (x < 0 || x >= m_backRect.width() - kOsdLabelWidth || y < 0 || y >= m_backRect.height() - kOsdLabelHeight)
        return false;
    label->move(x, y);
    // Both conversions truncate, so a stored position placed again can land slightly left of or
    // above the drop point.
    left = x * kOsdSpace / m_backRect.width();
    top = y * kOsdSpace / m_backRect.height();
    return true;
}

void COSDPlaseSetDlg::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint mouse = event->position().toPoint();
    if (m_bNameDrag)
        DragTo(m_ui->m_lbName, m_nameGrab, mouse, m_nNameLeft, m_nNameTop);
    else if (m_bTimeDrag)
        DragTo(m_ui->m_lbTime, m_timeGrab, mouse, m_nTimeLeft, m_nTimeTop);
    CTitleDialog::mouseMoveEvent(event);
}

void COSDPlaseSetDlg::slot_onBtnOK()
{
    accept();
}

void COSDPlaseSetDlg::slot_onCancel()
{
    // Positions already dragged are not rolled back here; only the dialog's result tells a cancel
    // from an OK.
    reject();
}

} // namespace wdconf
