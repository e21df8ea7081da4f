#pragma once

#include "PlaybackMetaTypes.h"
#include "WindowTokens.h"

#include <QObject>

#include <cstdint>

class QWidget;

// The open button of a playback pane: asks the operator for one local record
// file and hands it on as a local file series of that pane. A path that does
// not fit a record's file-name field is refused with a message rather than
// cut, which would name another file. GUI thread.
class CLocalFileOpener : public QObject
{
    Q_OBJECT
public:
    explicit CLocalFileOpener(QObject *parent = nullptr);

    // Asks for a file (parent: the dialog's and the message's window). True
    // when a file was chosen and sig_startfilePlayback emitted with it.
    // drawing: the token of the pane's drawing label.
    bool ChooseFile(QWidget *parent, int pane, WindowToken drawing, uint64_t windowHandle);

    // The series that plays path in the pane; false when its UTF-8 path does
    // not fit a record (255 bytes and the terminating NUL).
    static bool MakeSeries(const QString &path, int pane, WindowToken drawing, uint64_t windowHandle,
                           Series_Play_Info &series);

signals:
    void sig_startfilePlayback(Series_Play_Info_t info);
};
