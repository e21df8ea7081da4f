#ifndef WATCHDESK_CONFIGURE_H
#define WATCHDESK_CONFIGURE_H

/*
 * libConfigure: the window in which the operator edits one remote device's
 * settings. The library opens no connection of its own: every record it
 * shows or writes passes through the host's two callbacks.
 *
 * Threads: the window and every call below live on the GUI thread. The
 * callbacks are called there too and block until the host has the device's
 * answer.
 *
 * Every function returns 1 whatever happens.
 */

#include <QRect>
#include <QString>
#include <QWidget>

#define CONFIGURE_API __attribute__((visibility("default")))

/* The host's get callback: fills `output` with the record of `command` for
 * `channel` (-1 = all channels); `input` carries request data for the few
 * codes that take one (else null). `user` is the value given to
 * Configure_SetCallbackFunc; `length` is always 0, the record's size follows
 * from the code. 0 = success, anything else = failure. */
typedef int (*ConfigureGetParamFunc)(long command, int channel, void *input, void *output,
                                     unsigned long user, unsigned long length);
/* The host's set callback: writes `record` of `command` for `channel`.
 * Below 0 = failure, 0 or above = success. */
typedef int (*ConfigureSetParamFunc)(long command, int channel, void *record, unsigned long user,
                                     unsigned long length);

extern "C" {

/* Creates the window, hidden, as a child of parent; nothing when it exists. */
CONFIGURE_API int Configure_Init(QWidget *parent);
/* Stores the get callback, the set callback (ConfigureGetParamFunc and
 * ConfigureSetParamFunc) and the value handed back to both; works with or
 * without a window. */
CONFIGURE_API int Configure_SetCallbackFunc(void *getParam, void *setParam, unsigned long user);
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
