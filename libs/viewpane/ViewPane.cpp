/*
 * Arranges a fixed set of video panes in a grid, keeps track of the active one, and links panes
 * and tool bar to the application. The panes are created once, and slot_changePageNo decides how
 * many are shown. resizeEvent works out the area left beside the tool bar, and updatePages places
 * panes in it according to m_viewState and the layout tables. Calls from the application reach a
 * pane by index, or the shared tool bar when that pane is active; user actions travel back as
 * signals carrying a pane index. In live view, an event filter also turns a drag from one pane to
 * another into a swap request.
 */
#include "ViewPane.h"

#include "AlarmWidget.h"
#include "GlobalIconData.h"
#include "MonitorToolBar.h"
#include "MonitorWidget.h"
#include "viewpane/MultiLanguage.h"
#include "viewpane/MyLabel.h"
#include "PlaybackToolBar.h"
#include "PlaybackWidget.h"
#include "SkinFile.h"
#include "SubWidget.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <cmath>

namespace {

constexpr int kDragCursor = 11;
constexpr int kHandCursor = 12;

// slot_changePageNo picks kSingle for one pane and kGrid otherwise; a double click switches
// between kGrid and kMaximised, and has no such effect in kSingle.
enum ViewState { kGrid = 0, kSingle = 1, kMaximised = 2 };

// A pane's place in a layout: grid cells, top-left cell and span.
struct Cell {
    int row;
    int column;
    // Counts cells both across and down, so a large pane keeps the proportions of a single cell.
    int span;
};

// The layouts that are not plain square grids.
bool IsSpecialLayout(int n)
{
    switch (n) {
    case 6:
    case 7:
    case 8:
    case 10:
    case 13:
    case 19:
    case 20:
        return true;
    default:
        return false;
    }
}

int FloorSqrt(int n)
{
    // The loops below correct a floating-point root that lands just beside the whole number. The
    // result is the largest g with g * g <= n: 15 gives 3, 16 gives 4.
    int g = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (g * g > n)
        --g;
    while ((g + 1) * (g + 1) <= n)
        ++g;
    return g;
}

// The layout that places n panes: n itself when it has a layout of its own
// (special or square), else the next larger one, so no pane falls outside.
int LayoutFor(int n)
{
    // Zero or less counts as 1. The search ends at the next square at the latest: 5 becomes 6, 11
    // becomes 13, 14 becomes 16, 17 becomes 19 and 21 becomes 25.
    int m = std::max(n, 1);
    while (!IsSpecialLayout(m) && FloorSqrt(m) * FloorSqrt(m) != m)
        ++m;
    return m;
}

// Grid size and pane k's cell in layout n (LayoutFor's result).
int GridOf(int n)
{
    switch (n) {
    case 6:
        return 3;
    case 7:
    case 8:
    case 10:
    case 13:
        return 4;
    case 19:
        return 8;
    case 20:
        return 6;
    default:
        return FloorSqrt(n);
    }
}

// k must lie in 0..n-1, as the tables are read without a check; LayoutFor ensures it by never
// returning less than the number of shown panes. The special layouts fill their grids exactly.
// Layout 7, for example, has three panes of 2 by 2 cells and four single ones, 12 + 4 = 16 cells
// of a 4 by 4 grid. A changed table has to keep that sum and agree with GridOf.
Cell CellOf(int n, int k)
{
    switch (n) {
    case 6: {
        static const Cell cells[] = {{0, 0, 2}, {0, 2, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, 1}, {2, 2, 1}};
        return cells[k];
    }
    case 7: {
        static const Cell cells[] = {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 1},
                                     {2, 3, 1}, {3, 2, 1}, {3, 3, 1}};
        return cells[k];
    }
    case 8: {
        static const Cell cells[] = {{0, 0, 3}, {0, 3, 1}, {1, 3, 1}, {2, 3, 1},
                                     {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1}};
        return cells[k];
    }
    case 10:
        // Two double-size panes fill the upper half, and the rest run in rows of four from row 2:
        // pane 7 gets row 2 + 5 / 4 = 3, column 1.
        if (k < 2)
            return {0, 2 * k, 2};
        return {2 + (k - 2) / 4, (k - 2) % 4, 1};
    case 13: {
        static const Cell cells[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 0, 1},
                                     {1, 1, 2}, {1, 3, 1}, {2, 0, 1}, {2, 3, 1}, {3, 0, 1},
                                     {3, 1, 1}, {3, 2, 1}, {3, 3, 1}};
        return cells[k];
    }
    case 19:
        // A 4 by 4 arrangement of double-size panes whose last place, at row 6, column 6, is split
        // into four single cells for panes 15 to 18. Pane 17 gets row 6 + 2 / 2 = 7, column 6.
        if (k < 15)
            return {2 * (k / 4), 2 * (k % 4), 2};
        return {6 + (k - 15) / 2, 6 + (k - 15) % 2, 1};
    case 20:
        // Two panes of 3 by 3 cells on top, then three rows of six: pane 9 gets row 3 + 7 / 6 = 4,
        // column 1.
        if (k < 2)
            return {0, 3 * k, 3};
        return {3 + (k - 2) / 6, (k - 2) % 6, 1};
    default: {
        // Plain squares fill row by row: pane 5 of 9 gets row 1, column 2.
        const int g = GridOf(n);
        return {k / g, k % g, 1};
    }
    }
}

} // namespace

CViewPane::CViewPane(QWidget *parent, _WND_TYPE type, int count) :
    QWidget(parent), m_count(std::max(count, 0)), m_type(type)
{
    CGlobalIconData::Instance();
    for (int i = 0; i < m_count; ++i) {
        CVideoWidget *pane = nullptr;
        if (type == WND_TYPE_LIVE)
            pane = new CMonitorWidget(this, i);
        else if (type == WND_TYPE_ALARM)
            pane = new CAlarmWidget(this, i);
        else
            pane = new CPlaybackWidget(this, i);
        // Panes stay hidden until slot_changePageNo takes them into use.
        pane->hide();
        m_panes.append(pane);
        ConnectPane(pane);
        if (type == WND_TYPE_LIVE) {
            // The filter sits on the pane and not on its surface, so it sees a mouse event only
            // when the child widget under the pointer lets it through to its parent.
            pane->installEventFilter(this);
            // Dragging is allowed until SetFunctionParam gives the pane a mouse mode.
            m_dragAllowed[i] = 1;
        }
    }
    if (type == WND_TYPE_LIVE) {
        m_monitorToolBar = new CMonitorToolBar(this);
        // Applied first, so the application hears of a layout already shown.
        connect(m_monitorToolBar, &CMonitorToolBar::changePageNum, this, &CViewPane::slot_changePageNo);
        connect(m_monitorToolBar, &CMonitorToolBar::changePageNum, this, &CViewPane::sig_wndNumberChanged);
        // Tool bar buttons name no pane; this overload adds the active index. Buttons in a pane go
        // through the two-argument overload connected in ConnectPane.
        connect(m_monitorToolBar, &CMonitorToolBar::wndBtnClicked, this,
                qOverload<Btn_type_EX>(&CViewPane::slot_OnWndBtnClicked));
        connect(m_monitorToolBar, &CMonitorToolBar::voiceChanged, this, &CViewPane::slot_VoiceChanged);
    } else if (type != WND_TYPE_ALARM) {
        m_playbackToolBar = new CPlaybackToolBar(this);
        connect(m_playbackToolBar, &CPlaybackToolBar::wndBtnClicked, this,
                qOverload<Btn_type_EX>(&CViewPane::slot_OnWndBtnClicked));
        connect(m_playbackToolBar, &CPlaybackToolBar::voiceChanged, this, &CViewPane::slot_VoiceChanged);
        connect(m_playbackToolBar, &CPlaybackToolBar::playposeChanged, this, &CViewPane::slot_SliderMoved);
        connect(m_playbackToolBar, &CPlaybackToolBar::sig_TimerSliderMoved, this,
                &CViewPane::slot_TimerSliderMoved);
        connect(m_playbackToolBar, &CPlaybackToolBar::sig_TimerSliderDbClicked, this,
                &CViewPane::slot_TimerSliderDbClick);
    }
}

CViewPane::~CViewPane()
{
    // Widgets ask for the skin at each use, so the next one reads it afresh.
    CGlobalIconData::UnInstance();
}

// Activation, buttons and clicks pass through slots here, while PTZ commands and the region
// signals are connected straight to this widget's own signals.
void CViewPane::ConnectPane(CVideoWidget *pane)
{
    connect(pane, &CVideoWidget::sig_activWnd, this, &CViewPane::slot_setActiveWnd);
    connect(pane, &CVideoWidget::sig_OnBtnClick, this,
            qOverload<int, Btn_type_EX>(&CViewPane::slot_OnWndBtnClicked));
    connect(pane, &CVideoWidget::sig_dbWndclick, this, &CViewPane::slot_dbWndClick);
    connect(pane, &CVideoWidget::sig_OnMouseRightBtnClick, this, &CViewPane::slot_OnRightMouseClick);
    connect(pane, &CVideoWidget::sig_sendPtzCommand, this, &CViewPane::sig_SendPtzCommand);
    connect(pane->GetSubWidget(), &QSubWidget::sig_RectanglePoint, this, &CViewPane::sig_RectanglePoint);
    connect(pane->GetSubWidget(), &QSubWidget::sig_selectRegion, this, &CViewPane::sig_SelectRegion);
}

CVideoWidget *CViewPane::GetVideoWidget(int i) const
{
    // The bounds check that the per-pane methods rely on: an index outside the list, -1 included,
    // gives null and their call does nothing.
    return i >= 0 && i < m_panes.size() ? m_panes[i] : nullptr;
}

QWidget *CViewPane::GetHWND(int i) const
{
    const CVideoWidget *pane = GetVideoWidget(i);
    return pane ? pane->GetSubWidget()->GetLabel() : nullptr;
}

void CViewPane::SetShowWndNo(int n)
{
    if (m_monitorToolBar)
        m_monitorToolBar->SetShowWndNo(n);
    // If the tool bar has already announced the number through changePageNum, this second call
    // finds it unchanged and only repaints.
    slot_changePageNo(n);
}

void CViewPane::slot_changePageNo(int n)
{
    // An unchanged count also leaves a maximised pane as it is; a new one always returns to the
    // grid or single view.
    if (n == m_shownCount || n > m_count || n < 0) {
        update();
        return;
    }
    // Has to run while m_shownCount still holds the old number, its upper bound: going from 9 to 4
    // hides panes 4 to 8.
    for (int i = n; i < m_shownCount; ++i)
        m_panes[i]->hide();
    m_shownCount = n;
    // The active pane must be among the shown ones, so pane 0 takes over when it is not.
    if (m_activeIndex == -1 || m_activeIndex >= n)
        SetActiveWnd(0);
    m_viewState = n == 1 ? kSingle : kGrid;
    updatePages();
    update();
}

void CViewPane::SetActiveWnd(int i)
{
    if (i == m_activeIndex)
        return;
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->OnActive(true);
    if (CVideoWidget *previous = GetVideoWidget(m_activeIndex))
        previous->OnActive(false);
    // Stored before the signal, so a handler that asks for the active pane gets the new one. An
    // index without a pane, such as -1, is stored and reported too, and leaves no pane marked.
    m_activeIndex = i;
    emit sig_activeWnd(i);
}

void CViewPane::slot_setActiveWnd(int i)
{
    SetActiveWnd(i);
}

void CViewPane::SetTitle(int i, const QString &title)
{
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->SetWndMessage(WND_MSG_TITLE, 0, title);
}

void CViewPane::SetMessage(int i, const QString &text)
{
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->SetWndMessage(WND_MSG_TEXT, 0, text);
}

void CViewPane::SetSpeedInfo(int i, int code)
{
    // Only the code travels; the pane turns it into the text that GetSpeedInfo later returns.
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->SetWndMessage(WND_MSG_SPEED, code, QString());
}

void CViewPane::SetFunctionParam(int i, int mode)
{
    CVideoWidget *pane = GetVideoWidget(i);
    if (!pane)
        return;
    pane->SetFunctionParam(mode);
    // Mode 0 leaves the mouse free for dragging panes; another mode uses it for itself, so
    // dragging is off until mode 0 returns. Returning early for an unknown index keeps such
    // entries out of the map.
    m_dragAllowed[i] = mode == 0 ? 1 : 0;
}

void CViewPane::SetWndBtnState(int i, Btn_type_EX type, int state)
{
    // The single tool bar shows the state of the active pane. A state sent for another pane is
    // dropped, not remembered, so the caller has to send it again when sig_activeWnd reports that
    // pane.
    if (!IsActive(i))
        return;
    if (m_monitorToolBar)
        m_monitorToolBar->setWndBtnState(type, state);
    else if (m_playbackToolBar)
        m_playbackToolBar->setWndBtnState(type, state);
}

void CViewPane::SetToolBtnEnable(bool control, bool audio)
{
    if (m_monitorToolBar)
        m_monitorToolBar->setWndToolBtnEnable(control, audio);
    else if (m_playbackToolBar)
        m_playbackToolBar->setBtnStatus(control, audio);
}

void CViewPane::SetVoiceValue(int i, int value)
{
    if (!IsActive(i))
        return;
    if (m_monitorToolBar)
        m_monitorToolBar->setVoiceValue(value);
    else if (m_playbackToolBar)
        m_playbackToolBar->setVoiceValue(value);
}

void CViewPane::SetProgressValue(int i, int value)
{
    if (m_playbackToolBar && IsActive(i))
        m_playbackToolBar->setProgressValue(value);
}

void CViewPane::ResetWnd(int i)
{
    // The tool bar is disabled only when it stands for this pane; otherwise it belongs to another
    // one still in use.
    if (IsActive(i))
        SetToolBtnEnable(false, false);
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->ResetWindow();
}

void CViewPane::SetLanguageFile(const QString &path)
{
    CMultiLanguage::SetIniFileName(path);
}

void CViewPane::SetAppDir(const QString &dir)
{
    // The folder changes before the skin is dropped; the other way round, a widget asking in
    // between would load it from the old folder.
    viewpane::SetAppDir(dir);
    // Read again from there by the next widget that asks.
    CGlobalIconData::UnInstance();
}

void CViewPane::SetTimerPeriod(unsigned int *colours)
{
    if (m_playbackToolBar)
        m_playbackToolBar->SetTimerPeriod(colours);
}

void CViewPane::SetTimerSliderPose(short &hour, short &minute, short &second)
{
    // Without a playback tool bar the references keep the caller's values, so initialise them
    // first. GetSelectedTime behaves likewise.
    if (m_playbackToolBar)
        m_playbackToolBar->SetTimerSliderPose(hour, minute, second);
}

void CViewPane::GetSelectedTime(short &startHour, short &startMinute, short &startSecond, short &endHour,
                                short &endMinute, short &endSecond)
{
    if (m_playbackToolBar)
        m_playbackToolBar->GetSelectedTime(startHour, startMinute, startSecond, endHour, endMinute,
                                           endSecond);
}

void CViewPane::ChangePlaybackViewType(PlaybackViewType type)
{
    if (m_playbackToolBar)
        m_playbackToolBar->ChangeViewType(type);
}

QString CViewPane::GetSpeedInfo() const
{
    CVideoWidget *pane = GetVideoWidget(m_activeIndex);
    return pane ? pane->GetSpeedInfo() : QString();
}

void CViewPane::SetWndRecord(int i, bool on)
{
    if (CVideoWidget *pane = GetVideoWidget(i))
        pane->SetBtnCheck(BTN_RECORD, on);
}

void CViewPane::SetWndAudio(int, bool) { }

void CViewPane::SetWndPlay(int, bool) { }

void CViewPane::slot_OnRightMouseClick(int i)
{
    emit sig_OnRightMouseClick(i);
}

void CViewPane::slot_OnWndBtnClicked(int i, Btn_type_EX type)
{
    emit sig_OnWndBtnClick(i, type);
}

void CViewPane::slot_OnWndBtnClicked(Btn_type_EX type)
{
    // A button press with no shown pane active is dropped, so receivers get a usable index.
    if (m_activeIndex >= 0 && m_activeIndex < m_shownCount)
        emit sig_OnWndBtnClick(m_activeIndex, type);
}

void CViewPane::slot_SliderMoved(int value)
{
    // Passes the active index on as it stands, unlike the button slot above, so a receiver should
    // be ready for -1.
    emit sig_SliderMoved(m_activeIndex, value);
}

void CViewPane::slot_VoiceChanged(int value)
{
    emit sig_VoiceChanged(m_activeIndex, value);
}

void CViewPane::slot_TimerSliderMoved()
{
    // The signal carries only the pane index, not the time, and leaves under the name
    // sig_TimerSliderReleased although the tool bar's signal says moved.
    emit sig_TimerSliderReleased(m_activeIndex);
}

void CViewPane::slot_TimerSliderDbClick()
{
    emit sig_TimerSliderdbClicked(m_activeIndex);
}

void CViewPane::slot_dbWndClick(int i, int mode)
{
    // Region mode 1 hands the double click to the application and leaves the layout alone.
    if (mode == 1) {
        emit sig_DbClickWnd(i);
        return;
    }
    if (m_viewState == kMaximised) {
        // The geometry is computed afresh, because the window may have been resized while the
        // other panes were hidden.
        for (int k = 0; k < m_shownCount; ++k) {
            QRect rect;
            CalcPageRect(rect, k, m_contentRect);
            m_panes[k]->setGeometry(rect);
            m_panes[k]->show();
        }
        m_viewState = kGrid;
    } else if (m_viewState == kGrid) {
        CVideoWidget *pane = GetVideoWidget(i);
        if (!pane)
            return;
        for (int k = 0; k < m_shownCount; ++k)
            m_panes[k]->hide();
        pane->setGeometry(m_contentRect);
        pane->show();
        m_viewState = kMaximised;
    }
}

// Depends on m_shownCount, so that has to be current. With four panes in an 800 by 600 area at the
// origin, cells are 400 by 300 and pane 3 gets 401,301 to 799,599; the one-pixel inset leaves a
// gap at column 400. Pixels left over by the division stay empty at the right and bottom.
void CViewPane::CalcPageRect(QRect &rect, int i, QRect content) const
{
    const int layout = LayoutFor(m_shownCount);
    const int g = GridOf(layout);
    const Cell cell = CellOf(layout, i);
    const int cw = content.width() / g;
    const int ch = content.height() / g;
    const int l = content.left();
    const int t = content.top();
    rect.setCoords(l + cw * cell.column + 1, t + ch * cell.row + 1, l + cw * (cell.column + cell.span) - 1,
                   t + ch * (cell.row + cell.span) - 1);
}

void CViewPane::updatePages()
{
    switch (m_viewState) {
    case kGrid:
        for (int k = 0; k < m_shownCount; ++k) {
            QRect rect;
            CalcPageRect(rect, k, m_contentRect);
            m_panes[k]->setGeometry(rect);
            m_panes[k]->show();
        }
        break;
    case kSingle:
        if (m_shownCount > 0) {
            m_panes[0]->setGeometry(m_contentRect);
            m_panes[0]->show();
        }
        break;
    case kMaximised:
        for (int k = 0; k < m_shownCount; ++k) {
            // The enlarged pane is found by the active index, so this relies on a double-clicked
            // pane having become active by its press.
            if (k == m_activeIndex) {
                m_panes[k]->setGeometry(m_contentRect);
                m_panes[k]->show();
            } else {
                m_panes[k]->hide();
            }
        }
        break;
    default:
        break;
    }
}

void CViewPane::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    if (m_monitorToolBar) {
        const CGlobalIconData *skin = CGlobalIconData::Instance();
        // setCoords takes inclusive corners, hence the -1 terms: with height 600 and a bar of 40
        // at the bottom, the bar covers rows 560 to 599 and the panes 0 to 559.
        const int bar = skin->m_barHeight;
        if (skin->m_barPlace == 0) {
            m_monitorToolBar->setGeometry(0, 0, w, bar);
            m_contentRect.setCoords(0, bar, w - 1, h - 1);
        } else {
            m_monitorToolBar->setGeometry(0, h - bar, w, bar);
            m_contentRect.setCoords(0, 0, w - 1, h - bar - 1);
        }
    } else if (m_playbackToolBar) {
        const int bar = m_playbackToolBar->height();
        m_playbackToolBar->setGeometry(0, h - bar, w, bar);
        m_contentRect.setCoords(0, 0, w - 1, h - bar - 1);
        if (m_viewState == kMaximised)
            m_contentRect.translate(1, 1);
    } else {
        m_contentRect.setCoords(0, 0, w - 1, h - 1);
    }
    // Runs after m_contentRect is set, since the panes are placed from it.
    updatePages();
    QWidget::resizeEvent(event);
}

int CViewPane::PaneAt(const QPoint &globalPos) const
{
    // Outside the grid only one pane is visible, so there is nothing to swap with, and hidden
    // panes could still match by their old geometry.
    if (m_viewState != kGrid)
        return -1;
    for (int k = 0; k < m_shownCount; ++k) {
        const CVideoWidget *pane = m_panes[k];
        const QRect screen(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        if (screen.contains(globalPos))
            return k;
    }
    return -1;
}

bool CViewPane::eventFilter(QObject *watched, QEvent *event)
{
    // Runs a drag in three steps: the press records the source pane, moves change its cursor, and
    // the release looks for a target. Events are then handed to the base class and not swallowed,
    // so the pane still gets them.
    if (m_type != WND_TYPE_LIVE || !qobject_cast<CVideoWidget *>(watched))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const int source = PaneAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // A pane without an entry counts as not draggable. m_dragSource changes only for a pane
        // that was found, so it is a valid index whenever m_dragging is set.
        m_dragging = source >= 0 && m_dragAllowed.value(source, 0) == 1;
        if (source >= 0)
            m_dragSource = source;
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging)
            m_panes[m_dragSource]->ModifyCruserStyle(kDragCursor);
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            // Qt delivers the release to the widget where the press began, so the target has to be
            // found from the screen position and not from watched.
            const int target = PaneAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            if (target >= 0 && target != m_dragSource) {
                // Only a request: m_panes keeps its order, and the receiver decides what changing
                // places means. Releasing over the source pane or outside the panes requests
                // nothing.
                emit sig_ChangeWnd(m_dragSource, target);
                m_panes[target]->ModifyCruserStyle(kHandCursor);
            } else {
                m_panes[m_dragSource]->ModifyCruserStyle(kHandCursor);
            }
            m_dragging = false;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
