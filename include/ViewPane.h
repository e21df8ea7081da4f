#ifndef WATCHDESK_VIEWPANE_H
#define WATCHDESK_VIEWPANE_H

/*
 * libViewPane: the video windows of the program. A container holds a fixed
 * number of panes of one kind (live, alarm or playback), lays them out in
 * split layouts and carries mouse, PTZ and toolbar events up and titles,
 * messages and button states down. It draws no video of its own: decoded
 * pictures go straight to each pane's drawing label.
 *
 * Threads: every widget of the library lives on the GUI thread and is called
 * there only. Other threads reach a pane through queued signals.
 *
 * Pictures (the renderer's side of a pane's drawing label):
 *  - The label is an IPictureSink (include/PictureSink.h), whose
 *    slot_BufferChange(QImage) takes the picture to show from now on; a null
 *    image drops the picture, and the label shows its message or its
 *    background again. The label keeps a copy of the image (shared,
 *    reference-counted), so the pixels stay alive for as long as the label
 *    may paint them, whichever thread lets go of its own copy first.
 *  - A renderer finds that interface with qobject_cast (the label is handed
 *    out as a QWidget) and connects its signal to a call of it with the label
 *    as the receiver; from another thread the connection is queued. The
 *    label repaints with each picture.
 *  - A renderer that converts into buffers of its own wraps each in a QImage
 *    with bytes per line = width x 3 (QImage::Format_RGB888, red first, or
 *    Format_BGR888), or with 32-bit pixels (QImage::Format_RGB32; a picture
 *    of the label's own size is drawn without a copy), and a clean-up
 *    function; it writes into a buffer again only after that clean-up has
 *    run, i.e. after every copy, the label's included, is gone. A picture is
 *    never written while the label may paint it.
 *  - The picture is scaled to the label's size (nearest pixel) and drawn
 *    2 pixels in from its top-left corner.
 */

#include <QMap>
#include <QRect>
#include <QString>
#include <QWidget>

/* The container kind, fixed when it is built. Any value other than
 * WND_TYPE_LIVE and WND_TYPE_ALARM builds a playback container. */
enum _WND_TYPE {
    WND_TYPE_LIVE = 0,     /* live panes with the live toolbar */
    WND_TYPE_ALARM = 1,    /* alarm panes with a stop button each, no toolbar */
    WND_TYPE_PLAYBACK = 2, /* playback panes with the playback toolbar */
};

/* The kind of a message a pane receives; other values are ignored. */
enum WndMessage_type {
    WND_MSG_SPEED = 1,        /* a speed code in the integer argument (playback panes) */
    WND_MSG_TITLE = 3,        /* the title text */
    WND_MSG_TITLE_SUFFIX = 4, /* the text shown right after the title */
    WND_MSG_TEXT = 5,         /* a message shown centred in red on the video surface */
};

/* What the playback toolbar's second row shows; any other value shows the
 * slider. */
enum PlaybackViewType : int {
    PLAYBACK_VIEW_PROGRESS = 0, /* the file-progress slider */
    PLAYBACK_VIEW_TIMELINE = 1, /* the 24-hour timeline */
};

/* Button events of the toolbars and panes, and the button states the
 * application sets; one numbering for both toolbars. */
enum Btn_type_EX {
    BTN_CLOSE = 0,           /* stop the pane's video */
    BTN_RECORD = 1,          /* record */
    BTN_STOP_ALL_RECORD = 2, /* stop every local recording */
    BTN_CAPTURE = 3,         /* snapshot */
    BTN_AUDIO = 4,           /* sound on or off */
    BTN_OPEN_FILE = 5,       /* open a record file */
    BTN_PLAY_PAUSE = 6,      /* play or pause */
    BTN_FAST = 7,            /* faster */
    BTN_SLOW = 8,            /* slower */
    BTN_SWITCH_VIEW = 9,     /* the playback toolbar switched its view */
};

class CMonitorToolBar;
class CPlaybackToolBar;
class CVideoWidget;

#define VIEWPANE_API __attribute__((visibility("default")))

/*
 * The container: a fixed number of panes of one kind, the first n of them
 * laid out in a split layout (SetShowWndNo), one of them active. A live
 * container has the live toolbar (layout buttons, commands, volume), a
 * playback container the playback toolbar (play controls, progress slider,
 * 24-hour timeline), an alarm container none. Every signal carries a pane
 * index first; toolbar events carry the active pane's index.
 *
 * Layouts: 1, 4, 9, 16, 25, 36, 49 and 64 are square grids; 6, 7, 8, 10, 13,
 * 19 and 20 have larger panes at the top left; any other count takes the
 * first panes of the next larger of these layouts, so every pane lies inside
 * the content area. A one-pixel line separates neighbouring panes.
 *
 * Pane indexes count from 0; an index outside the panes is harmless
 * everywhere. GUI thread only.
 */
class VIEWPANE_API CViewPane : public QWidget {
    Q_OBJECT
public:
    /* parent, kind, number of panes; no pane is shown until SetShowWndNo. */
    CViewPane(QWidget *parent, _WND_TYPE type, int count);
    ~CViewPane() override;

    /* Pane i, or null. */
    CVideoWidget *GetVideoWidget(int i) const;
    /* The drawing label of pane i (the renderer's window), or null. */
    QWidget *GetHWND(int i) const;

    /* Shows the first n panes (0 to the pane count; other values change
     * nothing) and marks the live toolbar's button of n. Emits no
     * sig_wndNumberChanged. */
    void SetShowWndNo(int n);
    /* Makes pane i active; sig_activeWnd when the index changes. An index
     * that names no pane is recorded all the same: toolbar buttons then
     * report nothing until a pane is active again. */
    void SetActiveWnd(int i);
    void SetTitle(int i, const QString &title);
    /* A message on pane i's video; an empty text clears it. */
    void SetMessage(int i, const QString &text);
    /* A playback speed code (playback panes keep its text, e.g. "2X"). */
    void SetSpeedInfo(int i, int code);
    /* Mouse mode of pane i: 1 PTZ gestures, 2 region selection, 0 or -1
     * neither. A live pane can be dragged onto another only in mode 0. */
    void SetFunctionParam(int i, int mode);
    /* A button state for the toolbar, taken only for the active pane. */
    void SetWndBtnState(int i, Btn_type_EX type, int state);
    /* Enables the toolbar's controls (stop, capture, play …) and its sound
     * controls, whatever pane is active. */
    void SetToolBtnEnable(bool control, bool audio);
    /* The toolbar's volume (1 to 10), for the active pane only. */
    void SetVoiceValue(int i, int value);
    /* The playback toolbar's file progress (0 to 1000), active pane only. */
    void SetProgressValue(int i, int value);
    /* Clears pane i's titles, message and mouse mode; for the active pane
     * the toolbar's controls are disabled first. */
    void ResetWnd(int i);
    /* The library's language file; only the first non-empty path counts.
     * The toolbars take their texts when they are built, so name the file
     * before the first container. */
    static void SetLanguageFile(const QString &path);
    /* The folder the library finds its skin from, <dir>/../Resources, in
     * place of the program's own folder; an empty text returns to the
     * program's folder. For a test or tool whose run-time tree is not beside
     * its executable; call it while no container lives. */
    static void SetAppDir(const QString &dir);

    /* Playback timeline: 86400 colours, one per second of the day (every
     * byte 0x80: no recording), copied. */
    void SetTimerPeriod(unsigned int *colours);
    /* Moves the timeline; ignored past 24:00:00 or while a thumb is held. */
    void SetTimerSliderPose(short &hour, short &minute, short &second);
    /* The selected time, and 23:59:59 as the end. */
    void GetSelectedTime(short &startHour, short &startMinute, short &startSecond, short &endHour,
                         short &endMinute, short &endSecond);
    void ChangePlaybackViewType(PlaybackViewType type);
    /* The active pane's speed text, or empty. */
    QString GetSpeedInfo() const;

    /* Marks live pane i as recording locally (a mark in its title bar,
     * cleared also by ResetWnd); other panes show no mark. */
    void SetWndRecord(int i, bool on);
    /* Accepted; the panes show no such buttons. */
    void SetWndAudio(int i, bool on);
    void SetWndPlay(int i, bool on);

    /* For the program's own tools and tests. */
    int ActiveIndex() const { return m_activeIndex; }
    int ShownCount() const { return m_shownCount; }
    QRect ContentRect() const { return m_contentRect; }
    CMonitorToolBar *MonitorToolBar() const { return m_monitorToolBar; }
    CPlaybackToolBar *PlaybackToolBar() const { return m_playbackToolBar; }

public slots:
    /* Shows the first n panes (SetShowWndNo without the toolbar mark). */
    void slot_changePageNo(int n);

signals:
    /* The live toolbar chose nNum panes; already applied. */
    void sig_wndNumberChanged(int nNum);
    void sig_activeWnd(int nWndIndex);
    void sig_OnRightMouseClick(int nWndIndex);
    void sig_OnWndBtnClick(int nWndIndex, Btn_type_EX btnType);
    /* The file-progress slider was released at nValue (0 to 1000). */
    void sig_SliderMoved(int nWndIndex, int nValue);
    /* PTZ gesture: commands 1 to 10, type 0 start, 1 stop. */
    void sig_SendPtzCommand(int nWndIndex, int nCommand, int nType);
    /* The region being dragged (every 10 ms), then two null points. */
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint current);
    void sig_SelectRegion(int nWndIndex, QPoint start, QPoint end);
    /* A double click on a pane in region mode (no maximise). */
    void sig_DbClickWnd(int nWndIndex);
    void sig_VoiceChanged(int nWndIndex, int nValue);
    void sig_TimerSliderdbClicked(int nWndIndex);
    void sig_TimerSliderReleased(int nWndIndex);
    /* Live: pane nSrcWnd was dragged onto pane nDisWnd; the application
     * exchanges their videos. */
    void sig_ChangeWnd(int nSrcWnd, int nDisWnd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void slot_setActiveWnd(int i);
    void slot_OnRightMouseClick(int i);
    void slot_OnWndBtnClicked(int i, Btn_type_EX type);
    void slot_OnWndBtnClicked(Btn_type_EX type);
    void slot_dbWndClick(int i, int mode);
    void slot_SliderMoved(int value);
    void slot_VoiceChanged(int value);
    void slot_TimerSliderMoved();
    void slot_TimerSliderDbClick();

private:
    bool IsActive(int i) const { return i == m_activeIndex; }
    void updatePages();
    void CalcPageRect(QRect &rect, int i, QRect content) const;
    /* The shown pane whose screen rectangle holds globalPos, or -1. */
    int PaneAt(const QPoint &globalPos) const;
    void ConnectPane(CVideoWidget *pane);

    const int m_count;
    int m_shownCount = 0;
    QList<CVideoWidget *> m_panes;
    int m_viewState = 0; /* 0 grid, 1 single, 2 one pane maximised */
    int m_activeIndex = -1;
    const _WND_TYPE m_type;
    CMonitorToolBar *m_monitorToolBar = nullptr;
    CPlaybackToolBar *m_playbackToolBar = nullptr;
    QRect m_contentRect;
    QMap<int, int> m_dragAllowed;
    bool m_dragging = false;
    int m_dragSource = 0;
};

#endif
