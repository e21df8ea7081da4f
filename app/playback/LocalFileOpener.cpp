/*
 * Turns a file picked in a dialog into a series holding one record and emits it for playback.
 * ChooseFile runs the dialog and reports a refusal; MakeSeries does the conversion without any
 * window, so it can be used alone.
 */
#include "LocalFileOpener.h"

#include "DialogFolders.h"
#include "InitLanguage.h"
#include "Seams.h"
#include "SearchSource.h"
#include "controls/TipsDlg.h"

#include <cstring>

CLocalFileOpener::CLocalFileOpener(QObject *parent) : QObject(parent)
{
    RegisterPlaybackMetaTypes();
}

bool CLocalFileOpener::MakeSeries(const QString &path, int pane, WindowToken drawing, uint64_t windowHandle,
                                  Series_Play_Info &series)
{
    const QByteArray utf8 = path.toUtf8();
    RQ_RECORD_INFO record;
    std::memset(&record, 0, sizeof record);
    // The limit counts UTF-8 bytes, not characters, so a path with accented letters reaches it
    // sooner. Returning here leaves series untouched.
    if (utf8.isEmpty() || utf8.size() >= static_cast<int>(sizeof record.fileName))
        return false;
    // The copy brings no NUL of its own; the zeroed record and the size check above provide it.
    std::memcpy(record.fileName, utf8.constData(), static_cast<size_t>(utf8.size()));
    series = Series_Play_Info();
    series.local = SEARCH_SOURCE_LOCAL;
    series.playId = 0;
    series.devId = 0;
    series.channel = 0;
    series.window = pane;
    series.windowToken = drawing;
    series.windowHandle = windowHandle;
    series.currentFile = 0;
    series.devType = Series_Play_Info::kPlaySdkTypeNotKnown;
    series.files.push_back(record);
    return true;
}

bool CLocalFileOpener::ChooseFile(QWidget *parent, int pane, WindowToken drawing, uint64_t windowHandle)
{
    const QString path =
        CSeams::Files().OpenFileName(parent, Tr("Select Files"), DialogFolders::StartIn("local record"),
                                     Tr("records (*.dav *.h264 *.264 *.avi)"));
    // Called before the empty check, so it also gets the empty path of a cancelled dialog.
    DialogFolders::Chosen("local record", path, false);
    if (path.isEmpty())
        return false;
    Series_Play_Info series;
    if (!MakeSeries(path, pane, drawing, windowHandle, series)) {
        TipsDlg::Warn(parent, Tr("Tip.The record path is too long!"));
        return false;
    }
    emit sig_startfilePlayback(series);
    return true;
}
