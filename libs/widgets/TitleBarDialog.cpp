/*
 * Builds frameless dialogs with a title bar of their own and lets the mouse drag them. The builder
 * runs while the base class is being constructed and hands back pointers to child widgets, which
 * the dialog's Qt parent chain owns. Mouse events then pass through one drag state in the order
 * press, move, release. The flag copied from the look decides which of them go on to QDialog
 * afterwards.
 */
#include "TitleBarDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace wdkit {

namespace {

constexpr int kTitleBarHeight = 23;
constexpr int kTitleCloseSide = 21;

} // namespace

void WindowDrag::Press(const QWidget &window, const QMouseEvent &event, int band)
{
    if (event.button() != Qt::LeftButton)
        return;
    // The start points are stored for a left press outside the band too, which has no effect
    // because Move acts only while dragging is set.
    pressPos = window.pos();
    pressGlobalPos = event.globalPosition().toPoint();
    // The test is strict: with a band of 23, a press at y 22 starts a drag and one at y 23 does
    // not. A band of 0 lets no press inside the window start one.
    if (event.position().y() < band)
        dragging = true;
}

void WindowDrag::Move(QWidget &window, const QMouseEvent &event) const
{
    // The offset is taken from the press, not from the last move, so rounding or lost moves cannot
    // add up. Window at (100, 50), press at (120, 60), mouse now at (150, 65): the window goes to
    // (130, 55).
    if (dragging)
        window.move(pressPos + (event.globalPosition().toPoint() - pressGlobalPos));
}

void WindowDrag::Release(const QMouseEvent &event)
{
    // Letting go of another button in the middle of a drag does not end it.
    if (event.button() == Qt::LeftButton)
        dragging = false;
}

TitleDialogFrame BuildTitleDialogFrame(QDialog &dialog, const TitleDialogLook &look)
{
    TitleDialogFrame frame;
    dialog.setObjectName(QStringLiteral("CTitleDialog"));
    dialog.setStyleSheet(look.dialogSheet);
    dialog.setWindowFlags(look.windowType | Qt::FramelessWindowHint);

    auto *mainLayout = new QVBoxLayout(&dialog);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    if (look.framedBody)
        mainLayout->setAlignment(Qt::AlignTop);
    frame.titleBar = new QFrame(&dialog);
    mainLayout->addWidget(frame.titleBar);

    QWidget *body = nullptr;
    if (look.framedBody) {
        body = new QFrame(&dialog);
        body->setObjectName(QStringLiteral("background"));
        body->setStyleSheet(look.bodySheet);
        mainLayout->addWidget(body);
    } else {
        body = new QWidget(&dialog);
        body->setObjectName(QStringLiteral("confDialogContent"));
        // Stretch 1 gives the body all height the fixed title bar leaves.
        mainLayout->addWidget(body, 1);
    }
    frame.bodyLayout = new QVBoxLayout(body);
    frame.bodyLayout->setContentsMargins(0, 0, 0, 0);
    frame.bodyLayout->setSpacing(0);

    frame.titleBar->setObjectName(QStringLiteral("titlebar"));
    frame.titleBar->setFixedHeight(kTitleBarHeight);
    frame.titleBar->setStyleSheet(look.titleBarSheet);
    auto *titleLayout = new QHBoxLayout(frame.titleBar);
    titleLayout->setContentsMargins(look.titleMargins);
    titleLayout->setSpacing(0);
    frame.title = new QLabel(frame.titleBar);
    frame.closeButton = new QToolButton(frame.titleBar);
    frame.closeButton->setObjectName(QStringLiteral("titleCloseBtn"));
    frame.closeButton->setFixedSize(kTitleCloseSide, kTitleCloseSide);
    frame.closeButton->setIcon(QIcon(look.closeIcon));
    titleLayout->addWidget(frame.title, look.framedBody ? 0 : 1);
    titleLayout->addWidget(frame.closeButton);
    return frame;
}

CTitleBarDialog::CTitleBarDialog(QWidget *parent, const TitleDialogLook &look)
    : QDialog(parent)
    , m_frame(BuildTitleDialogFrame(*this, look))
    , m_dragBand(look.dragBand)
    , m_mouseGoesOn(look.mouseGoesOn)
{
    // The slot is virtual, so an override in a derived class runs on the click.
    connect(m_frame.closeButton, &QToolButton::clicked, this, &CTitleBarDialog::slot_Closewindow);
}

CTitleBarDialog::~CTitleBarDialog() = default;

void CTitleBarDialog::setTitle(const QString &title)
{
    m_frame.title->setText(title);
}

QString CTitleBarDialog::title() const
{
    return m_frame.title->text();
}

void CTitleBarDialog::ShowCloseBtn(bool show)
{
    m_frame.closeButton->setVisible(show);
}

void CTitleBarDialog::slot_Closewindow()
{
    setVisible(false);
}

void CTitleBarDialog::mousePressEvent(QMouseEvent *event)
{
    m_drag.Press(*this, *event, m_dragBand);
    if (m_mouseGoesOn)
        QDialog::mousePressEvent(event);
}

void CTitleBarDialog::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.Move(*this, *event);
    if (m_mouseGoesOn)
        QDialog::mouseMoveEvent(event);
}

void CTitleBarDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.Release(*event);
    // Release has cleared the drag by now, so QDialog's handler runs with it ended.
    if (m_mouseGoesOn || event->button() == Qt::LeftButton)
        QDialog::mouseReleaseEvent(event);
}

} // namespace wdkit
