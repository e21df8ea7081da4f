#ifndef WATCHDESK_CONFIGURE_H
#define WATCHDESK_CONFIGURE_H

/*
 * libConfigure: the window in which the operator edits one remote device's
 * settings. The library opens no connection of its own: every record it
 * shows or writes passes through the host's two callbacks.
 *
 * Threads: the window and every call below live on the GUI thread. The
 * callbacks are called there too, and from the library's own search thread,
 * and block until the host has the device's answer.
 *
 * Every function returns 1 whatever happens.
 */

#include <QDialog>
#include <QRect>
#include <QString>
#include <QWidget>

#define CONFIGURE_API __attribute__((visibility("default")))

class QAbstractButton;

/* One time section of a weekly schedule, 28 bytes, little-endian. A weekly
 * schedule is RQ_TSECT[7][6]: day-major, day 0 Sunday to 6 Saturday, six
 * sections a day. An hour of 24 may arrive and means the end of the day. */
struct RQ_TSECT {
    unsigned char enable; /* 0 off, else on; written as 0 or 1 */
    unsigned char reserved[3];
    int beginHour;
    int beginMinute;
    int beginSecond;
    int endHour;
    int endMinute;
    int endSecond;
};
static_assert(sizeof(RQ_TSECT) == 28, "RQ_TSECT is 28 bytes on the wire");

namespace wdconf {
class CTimeSectImpl;
}

/* The dialog that edits the six sections of one weekday and copies them to
 * other weekdays on OK. A framed, frameless dialog with the library's title
 * bar (dragged by its 23 rows, local y 0 to 22). Order: construct,
 * SetTimeSect with the day's block, SetWeekDay with the whole schedule and
 * the day's index, exec(): 1 after OK (the schedule written), 0 after Cancel
 * or the close button (the schedule untouched). Sections 5 and 6 are not
 * shown but are loaded, checked and written like the others. GUI thread. */
class CONFIGURE_API CTimeSect : public QDialog
{
    Q_OBJECT
public:
    explicit CTimeSect(QWidget *parent = nullptr);
    ~CTimeSect() override;

    /* Loads the six sections at day (168 bytes) into the editors. */
    void SetTimeSect(RQ_TSECT *day);
    /* The schedule OK writes into (RQ_TSECT[7][6], not owned) and the index
     * of the day being edited; that day's box is checked and disabled. */
    void SetWeekDay(RQ_TSECT *week, int day);
    /* Enables the day boxes of every day but day. */
    void EnableAllWeekDay(int day);
    void Translate();

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();
    void slot_CheckAll();
    void slot_buttonClicked(QAbstractButton *button);

private:
    wdconf::CTimeSectImpl *m_impl;
};

/* The host's get callback: fills `output` with the record of `command` for
 * `channel` (-1 = all channels); `input` carries request data for the few
 * codes that take one (else null). `user` is the value given to
 * Configure_SetCallbackFunc. The record's size follows from the code
 * (ConfigCodes.h); `length` is handed on to the device plug-in as its size
 * argument: 0, except for a code whose record comes in more than one size
 * (48), where it is the size of the caller's record. 0 = success, anything
 * else = failure; CONFIGURE_RESULT_BUSY: the host had no turn for the
 * request within its bound and sent nothing. */
typedef int (*ConfigureGetParamFunc)(long command, int channel, void *input, void *output,
                                     unsigned long user, unsigned long length);
/* The host's set callback: writes `record` of `command` for `channel`.
 * Below 0 = failure (CONFIGURE_RESULT_BUSY as for a get), 0 or above =
 * success. */
typedef int (*ConfigureSetParamFunc)(long command, int channel, void *record, unsigned long user,
                                     unsigned long length);
/* The host's cancel callback, called on the GUI thread: the calls other
 * threads of the library made so far return at once with a failure. */
typedef int (*ConfigureCancelFunc)(unsigned long user);

#define CONFIGURE_RESULT_BUSY (-2)

/* Writes a capacity as text into out (at most 32 bytes with the ending
 * zero): value in the unit of unitIndex (0 KB, 1 MB, 2 GB, 3 TB), divided by
 * 1024 while it is above 1023 in size and the unit below TB, as "%d.%02d %cB"
 * with the hundredths truncated; 1536 MB gives "1.50 GB". A unit index
 * outside 0 to 3 prints the value as it is with ".00" and no unit. */
CONFIGURE_API void Capa2Str(char *out, long long value, int unitIndex);

extern "C" {

/* Creates the window, hidden, as a child of parent; nothing when it exists. */
CONFIGURE_API int Configure_Init(QWidget *parent);
/* Stores the get callback, the set callback (ConfigureGetParamFunc and
 * ConfigureSetParamFunc) and the value handed back to both; works with or
 * without a window. */
CONFIGURE_API int Configure_SetCallbackFunc(void *getParam, void *setParam, unsigned long user);
/* Stores the cancel callback (ConfigureCancelFunc), called with the value
 * given to Configure_SetCallbackFunc; null: none. */
CONFIGURE_API int Configure_SetCancelFunc(void *cancel);
/* The language file of every text; only the first non-empty path of the
 * process is taken. */
CONFIGURE_API int Configure_Language(QString path);
/* Reads the selected device's summary, abilities and general record through
 * the get callback and rebuilds the navigation; shows the window when the
 * general record was read, else leaves its visibility as it was. */
CONFIGURE_API int Configure_Refresh();
/* show: sets the window's geometry to *rect (parent coordinates) and shows
 * it; !show: hides it (rect is not read). */
CONFIGURE_API int Configure_MoveWindow(QRect *rect, bool show);
/* Deletes the window with its pages; no callback runs after it returns. */
CONFIGURE_API int Configure_UnInit();

} /* extern "C" */

#endif
