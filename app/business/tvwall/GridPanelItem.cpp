/*
 * Shows one wall monitor and turns the operator's actions on it into signals. The monitor does not
 * move or delete itself: it emits requests, and the panel that created it decides on position,
 * overlap and removal. Edit mode splits the mouse handling: while editable, presses drag the
 * monitor and the close button works; otherwise a press on a screen chooses that screen. A dropped
 * decoder is checked, announced to the wall and only then stored, and the stored id goes with
 * later screen signals.
 */
#include "tvwall/GridPanelItem.h"

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "tvwall/GridPanel.h"
#include "InitLanguage.h"
#include "tvwall/MyLabel.h"
#include "TVWall.h"
#include "controls/TipsDlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

QIcon WallMonitorIcon(const char *name)
{
    return QIcon(CGlobalAppData::Instance()->GetIconPath(QString::fromLatin1(name), QStringLiteral("MainWnd")));
}

// The name a device shows on a monitor: its name, else its address.
QString WallMonitorDeviceTitle(const _DEVICE_INFO &device)
{
    const QByteArray name = FixedText::Get(device.name);
    return QString::fromUtf8(name.isEmpty() ? FixedText::Get(device.address) : name);
}

// The device rows of a drag, each handed to take in drag order until one is
// refused: false then, and for a drag without rows.
bool EveryWallDropNode(const QMimeData *data, const QObject *source,
                       const std::function<bool(const CDeviceNodeDrag::Node &)> &take)
{
    const std::vector<CDeviceNodeDrag::Node> nodes = CDeviceNodeDrag::Read(data, source);
    if (nodes.empty())
        return false;
    // Rows handed over before the refused one stay taken; nothing is rolled back.
    for (const CDeviceNodeDrag::Node &node : nodes)
        if (!take(node))
            return false;
    return true;
}

} // namespace

CGridPanelItem::CGridPanelItem(QWidget *parent) : wdkit::FormResizer(parent), m_form(new QFrame(this))
{
    m_form->setObjectName(QStringLiteral("CWallMonitorItem"));
    const CGlobalAppData *app = CGlobalAppData::Instance();
    const QString skin = CAppSkin::kOemStyleFile;
    m_form->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/TVWall/monitor"), skin));
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    auto *titleBar = new QFrame(m_form);
    titleBar->setObjectName(QStringLiteral("titlebar"));
    titleBar->setFixedHeight(23);
    // A narrow monitor clips its title rather than refusing to shrink.
    titleBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    titleBar->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/TVWall/monitorTitle"), skin));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(6, 1, 1, 2);
    m_title = new CMyLabel(titleBar, -1);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(QStringLiteral("Monitor"));
    titleRow->addWidget(m_title, 1);
    m_splitBtn = new QToolButton(titleBar);
    m_splitBtn->setObjectName(QStringLiteral("split"));
    m_splitBtn->setFixedSize(21, 21);
    m_splitBtn->setCheckable(true);
    m_splitBtn->setIcon(WallMonitorIcon("div1"));
    titleRow->addWidget(m_splitBtn);
    m_closeBtn = new QToolButton(titleBar);
    m_closeBtn->setObjectName(QStringLiteral("close"));
    m_closeBtn->setFixedSize(21, 21);
    m_closeBtn->setIcon(WallMonitorIcon("close_white"));
    // The close button works through eventFilter, not its clicked signal, so that edit mode can be
    // tested there.
    m_closeBtn->installEventFilter(this);
    titleRow->addWidget(m_closeBtn);
    column->addWidget(titleBar);

    auto *screens = new QGridLayout;
    screens->setContentsMargins(1, 1, 1, 1);
    screens->setSpacing(1);
    // Screens 0 and 1 form the upper row, 2 and 3 the lower: index 3 goes to row 1, column 1. With
    // 1 to 3 hidden, the layout gives the whole area to screen 0.
    for (int i = 0; i < 4; ++i) {
        auto *label = new CMyLabel(m_form, i);
        label->setObjectName(QStringLiteral("screen%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/TVWall/screen"), skin));
        label->setText(Tr("TVWall.NO Message"));
        label->installEventFilter(this);
        screens->addWidget(label, i / 2, i % 2);
        m_screens[i] = label;
    }
    column->addLayout(screens, 1);
    setFormWindow(m_form);

    // clicked comes from the operator and not from setChecked, so a toggle by hand is announced
    // while setScreenNum stays silent.
    connect(m_splitBtn, &QToolButton::clicked, this, qOverload<bool>(&CGridPanelItem::changeScreenNum));
    connect(this, &wdkit::FormResizer::formWindowSizeChanged, this,
            qOverload<const QRect &, const QRect &>(&CGridPanelItem::itemSizeChanged));

    // These calls use the labels and the toggle, so they must follow their creation. A count of 0
    // leaves the toggle disabled until a decoder brings its own count.
    setEditable(true);
    setScreenNum(0);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    setState(wdkit::SelectionHandleOff);
    setFocus();
}

QString CGridPanelItem::title() const { return m_title->text(); }

// Changes the title and the id only. The screen count and the screen texts stay as they were, so a
// caller that needs them to match sets them separately.
void CGridPanelItem::setcurrentDevID(int devId)
{
    CDeviceRef device(devId != 0 ? CDataCenter::Instance()->GetDevcInfo(devId) : nullptr);
    if (device) {
        m_title->setText(WallMonitorDeviceTitle(*device.get()));
        m_decoderId = static_cast<unsigned long>(devId);
    } else {
        m_title->setText(Tr("TVWall.No Device"));
        m_decoderId = 0;
    }
}

void CGridPanelItem::setScreenNum(int count)
{
    m_splitBtn->setEnabled(count == 4 || count == 1);
    m_splitBtn->setChecked(count == 4);
    changeScreenNum(count == 4, false);
}

// Screen 0 stays visible in both layouts. Without a bound decoder the layout still changes, but
// there is no id to report, so no signal goes out.
void CGridPanelItem::changeScreenNum(bool four, bool notify)
{
    for (int i = 1; i < 4; ++i)
        m_screens[i]->setVisible(four);
    m_screenNum = four ? 4 : 1;
    m_splitBtn->setIcon(WallMonitorIcon(four ? "div4" : "div1"));
    if (notify && m_decoderId != 0)
        emit screenNumChanged(m_decoderId, m_screenNum);
}

void CGridPanelItem::setEditable(bool editable)
{
    m_editable = editable;
    setState(wdkit::SelectionHandleOff);
    // While editing, a click on a screen passes the focus up to the monitor, which then receives
    // the Delete key. Outside edit mode the screen takes the focus itself.
    for (CMyLabel *label : m_screens)
        label->setFocusPolicy(editable ? Qt::NoFocus : Qt::ClickFocus);
}

void CGridPanelItem::setShowMessage(const QString &text, int screen)
{
    if (screen >= 0 && screen < 4)
        m_screens[screen]->setText(text);
}

void CGridPanelItem::selectScreen(int screen)
{
    for (CMyLabel *label : m_screens)
        label->setSelected(label->screenIndex() == screen);
}

void CGridPanelItem::deleteSelfClicked() { emit itemRemoved(this); }

void CGridPanelItem::itemSizeChanged(const QRect &oldGeo, const QRect &)
{
    // Sends the monitor's own geometry, which is in the panel's coordinates as the overlap test
    // needs, and not the rectangle passed in.
    emit itemSizeChanged(this, oldGeo, geometry());
}

bool CGridPanelItem::eventFilter(QObject *watched, QEvent *event)
{
    // The event is swallowed, so the button does not handle this release itself. The panel deletes
    // the monitor later, which keeps the button alive until this filter has returned.
    if (watched == m_closeBtn && event->type() == QEvent::MouseButtonRelease && m_editable) {
        emit itemRemoved(this);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && !m_editable) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        for (CMyLabel *label : m_screens) {
            if (watched == label && mouse->button() == Qt::LeftButton) {
                // The screen is marked before the signal, on which the panel clears the mark on
                // the other monitors. The press is not swallowed and goes on to the base class. An
                // unbound monitor reports decoder 0.
                selectScreen(label->screenIndex());
                emit channelFocused(static_cast<int>(m_decoderId), label->screenIndex());
                break;
            }
        }
    }
    return wdkit::FormResizer::eventFilter(watched, event);
}

void CGridPanelItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressCorner = pos();
        // Kept in the parent's coordinates: the monitor moves under the mouse during the drag, so
        // a position inside it would shift with each step.
        m_pressMouse = mapToParent(event->position().toPoint());
        m_dragging = m_editable;
        if (m_editable)
            setState(wdkit::SelectionHandleActive);
    }
    // Accepted for other buttons too, so the press does not travel on to the panel, which would
    // start drawing a new monitor.
    event->accept();
}

void CGridPanelItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Measured from the press, not from the last step, so the panel's snapping does not add up.
    // With the corner at x 100, pressed at 130 and moved to 165, the request is 135, which the
    // panel snaps to 120.
    const QPoint travel = mapToParent(event->position().toPoint()) - m_pressMouse;
    QRect requested(m_pressCorner + travel, size());
    emit needMoveTo(this, requested);
}

void CGridPanelItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

void CGridPanelItem::focusOutEvent(QFocusEvent *event)
{
    setState(wdkit::SelectionHandleOff);
    wdkit::FormResizer::focusOutEvent(event);
}

void CGridPanelItem::keyReleaseEvent(QKeyEvent *event)
{
    // Holding the key yields repeated releases; only the real one asks for removal.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        emit itemRemoved(this);
        return;
    }
    wdkit::FormResizer::keyReleaseEvent(event);
}

// Needs the panel as direct parent and a TV wall as its owner; otherwise no decoder counts as held
// and takeDrop asks no question.
bool CGridPanelItem::DecoderHeldByWall(unsigned long decoderId) const
{
    const auto *grid = qobject_cast<const CGridPanel *>(parentWidget());
    const auto *wall = grid ? qobject_cast<const CTVWall *>(grid->owner()) : nullptr;
    return wall && wall->holdsDecoder(decoderId);
}

bool CGridPanelItem::canTakeDrag(const QMimeData *data, const QObject *source) const
{
    return EveryWallDropNode(data, source, [](const CDeviceNodeDrag::Node &node) {
        // A group row carries a group id, never a decoder.
        if (node.kind == 0)
            return false;
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node.id));
        // An unknown device does not refuse the drag, in step with takeDrop, which passes over
        // such a row without binding it.
        return !device || DeviceType::IsDecoder(device->devType);
    });
}

// Binds the rows one after another, so the last one stays. With decoder 5 bound, a drop of 7 and 9
// signals 7 replacing 5, then 9 replacing 7. Declining the question ends the drop at that row, and
// the monitor keeps what it had by then.
bool CGridPanelItem::takeDrop(const QMimeData *data, const QObject *source)
{
    return EveryWallDropNode(data, source, [this](const CDeviceNodeDrag::Node &node) {
        if (node.kind == 0)
            return false;
        const auto decoderId = static_cast<unsigned long>(node.id);
        if (DecoderHeldByWall(decoderId)) {
            TipsDlg box(this);
            if (box.ExecWithStyle(Tr("TVWall.This device has been occupied by other window!"), Tr("Prompt"),
                                  false, wdkit::TIPS_WARNING) != QDialog::Accepted)
                return false;
        }
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(node.id));
        if (!device)
            return true;
        if (!DeviceType::IsDecoder(device->devType))
            return false;
        const QString title = WallMonitorDeviceTitle(*device.get());
        const int screens = CDataCenter::Instance()->GetDisplaySplit(decoderId);
        const unsigned long previous = m_decoderId;
        emit decoderSeted(decoderId, previous, this);
        // Set after the signal: the wall clears the decoder's old monitor,
        // which may be this one when it is dropped here again.
        m_title->setText(title);
        m_decoderId = decoderId;
        // Sets toggle and screens without a signal, as the count was just read from the data
        // centre and is no change by the operator.
        setScreenNum(screens);
        return true;
    });
}

void CGridPanelItem::dragEnterEvent(QDragEnterEvent *event)
{
    CDeviceNodeDrag::Answer(*event, canTakeDrag(event->mimeData(), event->source()));
}

void CGridPanelItem::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt sends moves only after the enter was accepted, so the rows are not read and checked again
    // at each step.
    CDeviceNodeDrag::Answer(*event, true);
}

void CGridPanelItem::dropEvent(QDropEvent *event)
{
    CDeviceNodeDrag::Answer(*event, takeDrop(event->mimeData(), event->source()));
}
