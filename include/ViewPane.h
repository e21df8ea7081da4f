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
 *  - The label has the slot slot_BufferChange(QImage): the picture to show
 *    from now on; a null image drops the picture, and the label shows its
 *    message or its background again. The label keeps a copy of the image
 *    (shared, reference-counted), so the pixels stay alive for as long as the
 *    label may paint them, whichever thread lets go of its own copy first.
 *  - A renderer connects its signal to that slot by name (the label is handed
 *    out as a QWidget); from another thread the connection is queued. It then
 *    asks for repaints through the label's update().
 *  - A renderer that converts into buffers of its own wraps each in a QImage
 *    with bytes per line = width x 3 (QImage::Format_RGB888, red first, or
 *    Format_BGR888) and a clean-up function; it writes into a buffer again
 *    only after that clean-up has run, i.e. after every copy, the label's
 *    included, is gone. A picture is never written while the label may
 *    paint it.
 *  - The picture is scaled to the label's size (nearest pixel) and drawn
 *    2 pixels in from its top-left corner.
 */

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

/* What the playback toolbar's second row shows. */
enum PlaybackViewType {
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

#endif
