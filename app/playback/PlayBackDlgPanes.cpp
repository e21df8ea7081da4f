// The playback panes: their state, the active pane and the view it asks for,
// playing by time and by file, the panes' buttons, clips and snapshots, and
// the GUI ends of the page's pane signals.
#include "PlayBackDlg.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DevRecordSearchWidget.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LocalFileOpener.h"
#include "MyToolBox.h"
#include "PlayBackDlgShared.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "PluginCodes.h"
#include "SafeFileName.h"
#include "Seams.h"
#include "SearchResultFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using PlayBackDlgShared::kPlaybackPageDaySeconds;

namespace {

// The kind passed to GetFileName, FileFolder and TellNotMade; it selects the storage folder, the
// name pattern and the wording of the failure message.
constexpr int kPlaybackFileKindSnapshot = 1;
constexpr int kPlaybackFileKindClip = 2;
// An exclusive bound: the last suffix tried is _9999.
constexpr int kPlaybackSameNameTries = 10000;

// The folder the view folder is made in: the temporary folder, or what
// TMPDIR says where that names no folder (Qt then names none).
QString PlaybackViewParent()
{
    const QString temporary = QDir::tempPath();
    return temporary.isEmpty() ? qEnvironmentVariable("TMPDIR") : temporary;
}

// The run's private folder for device pictures that are only viewed: owner
// only, gone when the program ends; none when the temporary folder is not
// there (never one at the root in its place).
QString PlaybackViewFolder()
{
    // Made on the first call and kept for the rest of the run. A failure is kept as well: later
    // calls return an empty path without trying again.
    static const std::unique_ptr<QTemporaryDir> folder = []() -> std::unique_ptr<QTemporaryDir> {
        const QString temporary = QDir::tempPath();
        if (temporary.isEmpty())
            return nullptr;
        // QTemporaryDir replaces the XXXXXX with random characters, so two running programs get
        // different folders.
        return std::make_unique<QTemporaryDir>(temporary + QStringLiteral("/watchdesk-view-XXXXXX"));
    }();
    return folder && folder->isValid() ? folder->path() : QString();
}

// name taken in folder: "_2", "_3" … before the extension.
QString PlaybackUniquePath(const QString &folder, const QString &name)
{
    // With shot.jpg already there, shot_2.jpg is tried, then shot_3.jpg; a name without a dot gets
    // its suffix at the end. An empty result means that FilePathInside gave no path or that the
    // numbers ran out. The path is only looked up, not reserved, so it should be used at once.
    const QString first = FilePathInside(folder, name);
    if (first.isEmpty() || !QFileInfo::exists(first))
        return first;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; n < kPlaybackSameNameTries; ++n) {
        const QString path = FilePathInside(folder, stem + QLatin1Char('_') + QString::number(n) + extension);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

// Stops device playback of one device in whichever panes show it. Panes playing a file are skipped
// even if their devId matches.
void CPlayBackDlg::StopDeviceInPanes(long devId)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    for (int pane = 0; pane < kPanes; ++pane) {
        const PaneState p = Pane(pane);
        if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK || p.devId != devId)
            continue;
        // Multi-play is stopped as a whole, so one matching pane ends it for all of them. Every
        // pane's buttons are reset, and the search ends there because no pane is left to close.
        if (handle->IsMultiPlay()) {
            handle->StopMultiPlay();
            for (int w = 0; w < kPanes; ++w)
                emit sig_ResetWndBtnStatus(w);
            return;
        }
        handle->ClosePlaybackByWnd(pane);
        emit sig_ResetWndBtnStatus(pane);
    }
}

// ---- Panes ------------------------------------------------------------------

CPlayBackDlg::PaneState CPlayBackDlg::Pane(int pane)
{
    // Copies the pane's fields in one go under its lock, so the values belong together and the
    // caller can use them without holding it. The copy does not follow later changes: callers call
    // Pane again after an action that may have changed the state. For a pane that cannot be found
    // the defaults come back, which is why exists has to be tested.
    PaneState p;
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
    if (!wnd)
        return p;
    auto lock = wnd->Lock();
    p.exists = true;
    p.state = wnd->state;
    p.streamOpen = wnd->streamOpen;
    p.byTime = wnd->timePlayback != 0;
    p.devId = wnd->devId;
    p.channel = wnd->channel;
    p.speed = wnd->speed;
    p.playId = wnd->playId;
    p.clip = wnd->recording != 0;
    p.audio = wnd->audioOn != 0;
    p.audioEnabled = wnd->belowBound != 0;
    p.holdPosition = wnd->awaitStart != 0;
    // Only tells that a colour table was there at this moment; whoever reads the table has to take
    // the lock and check the pointer again.
    p.hasColours = wnd->secondColors != nullptr;
    return p;
}

// An index outside 0 to kPanes - 1 is dropped without a message, so callers may pass on the active
// pane number unchecked.
void CPlayBackDlg::SetWndBtnStatus(int pane, Btn_type_EX button, int state)
{
    if (pane >= 0 && pane < kPanes)
        m_pViewPane->SetWndBtnState(pane, button, state);
}

// Makes a pane the active one and brings sound, timeline colours, buttons and view type into line
// with it. The start methods also call it for the pane that is already active, to refresh the
// toolbar after playback has begun.
void CPlayBackDlg::slot_onActiveWnd(int pane)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    // Read before the new number is stored, because the sound step below needs to know whether the
    // active pane really changed.
    const int previous = app->activePlaybackWnd.load();
    app->activePlaybackWnd = pane;
    if (m_pViewPane->ActiveIndex() != pane && pane >= 0 && pane < kPanes)
        m_pViewPane->SetActiveWnd(pane);
    // Taken before SilencePanes runs, so p.audio still holds the pane's own sound choice when it
    // is used below.
    const PaneState p = Pane(pane);
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (p.exists && p.state == CPlayWndInfo::STATE_IDLE) {
        handle->OpenAudio(pane, false);
        m_pViewPane->ResetWnd(pane);
    } else if (p.exists) {
        // While talkDevId is set, the sound of the panes is left as it is.
        if (app->talkDevId.load() == 0) {
            // Only the active pane is heard; each pane keeps its own sound
            // choice, which comes back with it.
            if (previous != pane)
                handle->SilencePanes();
            if (p.audio)
                handle->OpenAudio(pane, true);
        }
        // Read afresh instead of using p.audio, so the button shows what the sound calls really
        // led to.
        const bool heard = Pane(pane).audio;
        SetWndBtnStatus(pane, BTN_AUDIO, heard ? 1 : 0);
        if (heard)
            m_pViewPane->SetVoiceValue(pane, handle->GetWndVoice(pane));
        if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.hasColours) {
            // The day's colours, one value per second, are copied under the lock and drawn after
            // it is released, so the view never works on the pane's own table. The pointer is
            // tested again because the table may have gone since Pane looked.
            std::vector<uint32_t> colours(kPlaybackPageDaySeconds);
            bool copied = false;
            if (CPlayWndInfo *wnd = app->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                if (wnd->secondColors) {
                    std::copy(wnd->secondColors.get(), wnd->secondColors.get() + kPlaybackPageDaySeconds,
                              colours.begin());
                    copied = true;
                }
            }
            if (copied)
                m_pViewPane->SetTimerPeriod(colours.data());
        }
        // For this button 1 stands for a stream that is not playing and 0 for one that is;
        // PaneButton uses the same values.
        SetWndBtnStatus(pane, BTN_PLAY_PAUSE, p.streamOpen != CPlayWndInfo::STREAM_PLAYING ? 1 : 0);
        SetWndBtnStatus(pane, BTN_RECORD, p.clip ? 1 : 0);
        m_pViewPane->SetToolBtnEnable(true, p.audioEnabled);
        m_pViewPane->SetSpeedInfo(pane, p.speed);
        // A play plug-in that draws into the window itself makes no clips.
        Series_Play_Info series;
        // This has to come after the BTN_RECORD call above, since -1 must replace the 0 or 1 set
        // there.
        if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(p.playId), series) ==
                0 &&
            PlaySdkType::DrawsInWindow(static_cast<int>(series.devType)))
            SetWndBtnStatus(pane, BTN_RECORD, -1);
    }
    ChangeViewType();
}

// Picks the view and the search source from the active pane. What a pane plays decides first: a
// file gives the progress view, device playback gives the timeline when started by time and the
// progress view otherwise. Only a pane that plays neither follows the tool box, where page 1 means
// progress view and local search. A pane that does not exist gets the timeline and device search.
void CPlayBackDlg::ChangeViewType()
{
    const PaneState p = Pane(CGlobalAppData::Instance()->activePlaybackWnd.load());
    PlaybackViewType view = PLAYBACK_VIEW_TIMELINE;
    SEARCH_SOURCE source = SEARCH_SOURCE_DEVICE;
    if (!p.exists) {
        view = PLAYBACK_VIEW_TIMELINE;
    } else if (p.state == CPlayWndInfo::STATE_FILE_PLAYBACK) {
        view = PLAYBACK_VIEW_PROGRESS;
    } else if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK) {
        view = p.byTime ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS;
    } else if (m_toolBox->currentIndex() == 1) {
        view = PLAYBACK_VIEW_PROGRESS;
        source = SEARCH_SOURCE_LOCAL;
    }
    m_pViewPane->ChangePlaybackViewType(view);
    m_pSearchResultFrame->ChangeSearchSource(source);
}

// Starts playback at the time chosen on the timeline, or seeks if the active pane is already in
// network playback. During multi-play with an active pane that is not, it only stops the
// multi-play; starting anew takes another call.
void CPlayBackDlg::slot_StartTimePlayback()
{
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    const PaneState p = Pane(active);
    if (!p.exists) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Please select one Window!"));
        return;
    }
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (handle->IsMultiPlay()) {
        if (InNetworkPlayback(p))
            SeekActiveTimePlayback(active);
        else
            handle->StopMultiPlay();
        return;
    }
    if (InNetworkPlayback(p)) {
        SeekActiveTimePlayback(active);
        return;
    }
    // A new start by time is made only from page 0 of the tool box.
    if (m_toolBox->currentIndex() != 0)
        return;
    short hour = 0, minute = 0, second = 0, endHour = 0, endMinute = 0, endSecond = 0;
    m_pViewPane->GetSelectedTime(hour, minute, second, endHour, endMinute, endSecond);
    Time_Play_Info infos[kPanes];
    bool multi = false;
    // Fills infos and returns the number of entries; multi tells whether they are to be played
    // together or only the first one in the active pane.
    const int count = m_devSearch->GetTimePlayinfo(infos, hour, minute, second, multi);
    if (count <= 0)
        return;
    if (multi) {
        std::vector<Time_Play_Info> list;
        // Entry i goes to pane i, whichever pane is active. The bound keeps the index inside infos
        // even if count is larger than kPanes.
        for (int i = 0; i < std::min(count, kPanes); ++i) {
            CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(i);
            if (!wnd)
                continue;
            {
                // The window fields are read under the pane's lock, and the block ends before
                // playback is started, so the lock is not held during that call.
                auto lock = wnd->Lock();
                infos[i].window = wnd->wndNo;
                infos[i].windowToken = WindowToken::FromHandle(wnd->window);
                infos[i].windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
            }
            list.push_back(infos[i]);
        }
        handle->StartNetTimeMultiPlay(list);
    } else {
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active);
        {
            auto lock = wnd->Lock();
            infos[0].window = wnd->wndNo;
            infos[0].windowToken = WindowToken::FromHandle(wnd->window);
            infos[0].windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
        }
        handle->StartNetTimePlayback(infos[0], false);
    }
    // The toolbar follows the pane that now plays.
    slot_onActiveWnd(active);
}

void CPlayBackDlg::SeekActiveTimePlayback(int pane)
{
    slot_SeekTimePlayback(pane);
}

// Moves a pane that plays by time to the time of day marked on the timeline. Nothing happens if
// the pane is not in device playback or no time playback is found for its playId.
void CPlayBackDlg::slot_SeekTimePlayback(int pane)
{
    const PaneState p = Pane(pane);
    if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK)
        return;
    Time_Play_Info info;
    if (CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(p.playId), info) != 0)
        return;
    short hour = 0, minute = 0, second = 0, endHour = 0, endMinute = 0, endSecond = 0;
    m_pViewPane->GetSelectedTime(hour, minute, second, endHour, endMinute, endSecond);
    // The timeline gives only a time of day, so the date comes from the end of the playback, in
    // local time. With an end at 23:59:59 and the marker at 14:30:00, the position is 14:30:00 of
    // that same day.
    const QDate day = QDateTime::fromSecsSinceEpoch(info.end).date();
    info.position = QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    CPlaybackHandle::Instance()->SeekNetTimePlayback(&info);
}

// Handles a search result the operator opens: a recording plays in the active pane, a device
// picture is downloaded to the view folder, and a local picture or snapshot goes to the desktop.
// info is taken by value because the window fields are filled in here.
void CPlayBackDlg::slot_StartFilePlayback(Series_Play_Info_t info)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    // Multi-play uses the panes together, so it ends before a single file starts, and it stays
    // ended even if one of the checks below returns early.
    if (handle->IsMultiPlay()) {
        handle->StopMultiPlay();
        for (int pane = 0; pane < kPanes; ++pane)
            emit sig_ResetWndBtnStatus(pane);
    }
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active);
    if (!wnd) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Please select one Window!"));
        return;
    }
    {
        auto lock = wnd->Lock();
        info.window = wnd->wndNo;
        info.windowToken = WindowToken::FromHandle(wnd->window);
        info.windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
    }
    // Must stay ahead of the branches: files.front() below needs at least one entry.
    if (info.files.empty())
        return;
    if (info.local == SEARCH_SOURCE_DEVICE) {
        if (info.picture) {
            // A picture that cannot be written where it is viewed is not
            // asked for: the operator is told why nothing opens.
            const QString folder = PlaybackViewFolder();
            // The request number in the name keeps pictures opened one after another apart.
            // Without a view folder the path stays empty and the check below reports it.
            const QString path = FileNameBytes(folder).isEmpty()
                ? QString()
                : FilePathInside(folder, QStringLiteral("picture_%1.jpg")
                                             .arg(CGlobalAppData::Instance()->NewRequestSeq()));
            const QByteArray name = FileNameBytes(path);
            // The length is counted in encoded bytes, not characters, and a name of exactly
            // kDownloadFileNameBytes is already refused, so the longest one accepted is a byte
            // shorter.
            if (name.isEmpty() || name.size() >= CPlaybackHandle::kDownloadFileNameBytes) {
                // A view folder that could not be made is named by the
                // folder it goes in.
                emit sig_Messagebox(Tr("System.Prompt"),
                                    path.isEmpty()
                                        ? Tr("Playback.The download folder %1 cannot be written to.")
                                              .arg(folder.isEmpty() ? PlaybackViewParent() : folder)
                                        : Tr("Playback.The download path is too long"));
                return;
            }
            // The picture does not play in the pane, so the method returns without refreshing the
            // toolbar.
            handle->StartNetSeriesDownLoad(info, path.toUtf8().constData());
            return;
        }
        handle->StartNetSeriesPlayback(info);
    } else if (info.picture || info.snapshot) {
        const RQ_RECORD_INFO &first = info.files.front();
        // A relative name is resolved against the working directory, so that the desktop and the
        // message both get a full path.
        const QString path = QFileInfo(FixedText::Text(first.fileName)).absoluteFilePath();
        if (!CSeams::Desktop().Open(path))
            emit sig_Messagebox(
                Tr("System.Prompt"),
                Tr("Playback.The desktop could not open the picture. It is at %1.").arg(path));
        return;
    } else {
        handle->StartLocSeriesPlayback(info, true);
    }
    slot_onActiveWnd(active);
}

// Sorts out clicks before PaneButton acts on them. An idle or missing pane has its buttons reset
// first, which undoes any change the click made to their look.
void CPlayBackDlg::slot_BtnClicked(int pane, Btn_type_EX button)
{
    const PaneState p = Pane(pane);
    if (!p.exists || p.state == CPlayWndInfo::STATE_IDLE)
        m_pViewPane->ResetWnd(pane);
    if (!p.exists)
        return;
    // Handled before the state check below, because a file may be opened in an idle pane, where
    // the other buttons do nothing.
    if (button == BTN_OPEN_FILE) {
        if (CPlaybackHandle::Instance()->IsMultiPlay()) {
            emit sig_Messagebox(Tr("System.Prompt"),
                                Tr("Tip.Multiplaying now,please first close multiplay!"));
            return;
        }
        OpenLocalFile(pane);
        return;
    }
    if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.state != CPlayWndInfo::STATE_FILE_PLAYBACK)
        return;
    PaneButton(pane, button);
}

// Collects what the file chooser needs to play into this pane. The lock ends with the if block, so
// it is not held while ChooseFile runs.
void CPlayBackDlg::OpenLocalFile(int pane)
{
    WindowToken drawing;
    uintptr_t windowHandle = 0;
    if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
        auto lock = wnd->Lock();
        drawing = WindowToken::FromHandle(wnd->window);
        windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
    }
    m_fileOpener->ChooseFile(this, pane, drawing, windowHandle);
}

void CPlayBackDlg::PlayChosenLocalFile(Series_Play_Info_t info)
{
    const int pane = info.window;
    CPlaybackHandle::Instance()->StartLocSeriesPlayback(info, true);
    // The operator may have activated another pane in the meantime; the toolbar is refreshed only
    // if the file's pane is still the active one.
    if (pane == CGlobalAppData::Instance()->activePlaybackWnd.load())
        slot_onActiveWnd(pane);
}

// Carries out a button for a pane that is playing. In multi-play, close, pause and the speed
// buttons act on all panes, while clip, snapshot and sound stay with the pane that was clicked.
void CPlayBackDlg::PaneButton(int pane, Btn_type_EX button)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    const bool multi = handle->IsMultiPlay();
    switch (button) {
    case BTN_CLOSE:
        if (multi) {
            handle->StopMultiPlay();
            for (int w = 0; w < kPanes; ++w)
                emit sig_ResetWndBtnStatus(w);
        } else {
            handle->ClosePlaybackByWnd(pane);
            if (pane >= 0 && pane < kPanes)
                emit sig_ResetWndBtnStatus(pane);
        }
        ChangeViewType();
        break;
    case BTN_RECORD: {
        // The button toggles: a running clip is ended by a call with no path and false as the last
        // argument, and the pane's flag is then cleared under its lock.
        if (Pane(pane).clip) {
            handle->StartRecord(pane, nullptr, 0, false);
            if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                wnd->recording = 0;
            }
            SetWndBtnStatus(pane, BTN_RECORD, 0);
            break;
        }
        const int format = CDataCenter::Instance()->GetSettings().storage.RecordType == 1 ? 1 : 0;
        QString path;
        // StartRecord is called only once a name has been found. If GetFileName fails, path is
        // still empty and TellNotMade names the folder; if the recording fails, it names the file.
        if (GetFileName(kPlaybackFileKindClip, pane, path, format) &&
            handle->StartRecord(pane, path.toUtf8().constData(), format, true)) {
            if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                wnd->recording = 1;
            }
            SetWndBtnStatus(pane, BTN_RECORD, 1);
        } else {
            SetWndBtnStatus(pane, BTN_RECORD, 0);
            TellNotMade(kPlaybackFileKindClip, path);
        }
        break;
    }
    case BTN_CAPTURE: {
        // Here 0 means jpg and 1 bmp, the same reading that GetFileName uses for the extension.
        const int format = CDataCenter::Instance()->GetSettings().storage.PicBMP == 0 ? 0 : 1;
        QString path;
        if (!GetFileName(kPlaybackFileKindSnapshot, pane, path, format) ||
            !handle->CapturePicture(pane, path.toUtf8().constData(), format))
            TellNotMade(kPlaybackFileKindSnapshot, path);
        break;
    }
    case BTN_AUDIO: {
        handle->OpenAudio(pane, !Pane(pane).audio);
        // Asked again after OpenAudio, so the button shows the sound as it is and not as it was
        // requested.
        const bool on = Pane(pane).audio;
        SetWndBtnStatus(pane, BTN_AUDIO, on ? 1 : 0);
        if (on)
            m_pViewPane->SetVoiceValue(pane, handle->GetWndVoice(pane));
        break;
    }
    case BTN_PLAY_PAUSE:
        if (!multi) {
            // Set before the pause call, from the state about to be left: a playing stream gets 1,
            // any other 0.
            SetWndBtnStatus(pane, BTN_PLAY_PAUSE,
                            Pane(pane).streamOpen == CPlayWndInfo::STREAM_PLAYING ? 1 : 0);
            handle->PausePlayback(pane);
            break;
        }
        for (int w = 0; w < kPanes; ++w)
            handle->PausePlayback(w);
        // A second pass after all panes have been switched; each button is set from the pane's new
        // state, and panes that play nothing are left alone.
        for (int w = 0; w < kPanes; ++w) {
            const PaneState s = Pane(w);
            if (s.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK ||
                s.state == CPlayWndInfo::STATE_FILE_PLAYBACK)
                SetWndBtnStatus(w, BTN_PLAY_PAUSE, s.streamOpen != CPlayWndInfo::STREAM_PLAYING ? 1 : 0);
        }
        break;
    case BTN_FAST:
    case BTN_SLOW: {
        auto step = [&](int w) {
            const bool made = button == BTN_FAST ? handle->QuickPlayback(w) : handle->SlowPlayback(w);
            // The speed is reported only if the step was made, and it is read back from the pane,
            // so the display shows the value really in force.
            if (made)
                emit sig_SetSpeedInfo(w, Pane(w).speed);
        };
        if (!multi) {
            step(pane);
            break;
        }
        for (int w = 0; w < kPanes; ++w)
            step(w);
        break;
    }
    default:
        break;
    }
}

// In multi-play the same value goes to every pane, which keeps them moving together.
void CPlayBackDlg::slot_SliderMoved(int pane, int value)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (!handle->IsMultiPlay()) {
        handle->SeekPlayback(pane, static_cast<unsigned long>(value));
        return;
    }
    for (int w = 0; w < kPanes; ++w)
        handle->SeekPlayback(w, static_cast<unsigned long>(value));
}

void CPlayBackDlg::slot_VoiceChange(int pane, int volume)
{
    CPlaybackHandle::Instance()->SetWndVoice(pane, volume);
}

// Builds the full path of a new clip or snapshot and creates its folder if needed. On failure it
// returns false and leaves path untouched, which TellNotMade relies on.
bool CPlayBackDlg::GetFileName(int kind, int pane, QString &path, int format)
{
    const QString time = CAppClock::Now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
    if (!wnd)
        return false;
    const PaneState p = Pane(pane);
    const bool local = p.state == CPlayWndInfo::STATE_FILE_PLAYBACK;
    QString name;
    if (!local) {
        // Pane takes this lock itself, so it is called before the lock is taken here. A pane
        // playing a file has no device name to ask for, and its name stays empty.
        auto lock = wnd->Lock();
        if (!wnd->GetPlayDevname(name))
            return false;
    }
    name = SafeFileComponent(name);
    // Checked after cleaning, since a device name may have nothing left once SafeFileComponent is
    // done with it.
    if (!local && name.isEmpty())
        return false;
    const QString folder = FileFolder(kind);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Channels are counted from 0 but written from 1, while the pane number is written as it is.
    // Device name Gate, channel 0 and pane 2 give a snapshot name starting with Gate_1_2CapTime_.
    const QString ch = QString::number(p.channel + 1);
    const QString wndNo = QString::number(pane);
    QString file;
    if (kind == kPlaybackFileKindClip) {
        const QString extension = format == 1 ? QStringLiteral("avi") : QStringLiteral("h264");
        Series_Play_Info series;
        const bool hasSeries =
            CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(p.playId), series) == 0;
        const QString sdk = QString::number(series.devType);
        // The type number leads the name only when the series is known: type 3 gives
        // 3_Net_Gate_1_2_StartTime_ and the time. The parts go into one arg() call, which replaces
        // all markers in a single pass, so a percent sign in the device name is not taken for a
        // marker.
        if (local && hasSeries)
            file = QStringLiteral("%1_Local_WndNo_%2_StartTime_%3.%4").arg(sdk, wndNo, time, extension);
        else if (hasSeries)
            file =
                QStringLiteral("%1_Net_%2_%3_%4_StartTime_%5.%6").arg(sdk, name, ch, wndNo, time, extension);
        else if (local)
            file = QStringLiteral("Local_WndNo_%1_StartTime_%2.%3").arg(wndNo, time, extension);
        else
            file = QStringLiteral("Net_%1_%2_%3_StartTime_%4.%5").arg(name, ch, wndNo, time, extension);
    } else {
        const QString extension = format == 0 ? QStringLiteral("jpg") : QStringLiteral("bmp");
        if (local)
            file = QStringLiteral("WndNo_%1CapTime_%2.%3").arg(wndNo, time, extension);
        else
            file = QStringLiteral("%1_%2_%3CapTime_%4.%5").arg(name, ch, wndNo, time, extension);
    }
    // The time in the name has a resolution of one second, so two snapshots taken within the same
    // second would otherwise share a name.
    const QString unique = PlaybackUniquePath(folder, file);
    if (unique.isEmpty())
        return false;
    path = unique;
    return true;
}

// The storage settings are read on each call, so a changed folder counts from the next file on. An
// unknown kind gives an empty folder, which GetFileName treats as a failure.
QString CPlayBackDlg::FileFolder(int kind)
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    if (kind == kPlaybackFileKindClip)
        return storage.HandleRecordPath;
    if (kind == kPlaybackFileKindSnapshot)
        return storage.PicturePath;
    return QString();
}

void CPlayBackDlg::TellNotMade(int kind, const QString &path)
{
    // The file, or the folder when no name could be made in it.
    const QString where = QDir::toNativeSeparators(path.isEmpty() ? FileFolder(kind) : path);
    const QString text = kind == kPlaybackFileKindClip
        ? Tr("Playback.No clip was recorded: %1 cannot be written.").arg(where)
        : Tr("Playback.No snapshot was saved: %1 cannot be written.").arg(where);
    slot_Messagebox(Tr("System.Prompt"), text);
}

// ---- GUI ends of the page's signals -----------------------------------------

void CPlayBackDlg::slot_SetWndPose(int pane, ulong value, bool byTime)
{
    SetWndSliderPose(pane, value, byTime);
}

// For playback by time, value is in seconds since the epoch and only its local time of day is
// shown: in UTC, 90061 is one day plus 3661 seconds and gives 1:01:01. The timeline call takes no
// pane, unlike the progress value, which is set for the given one.
void CPlayBackDlg::SetWndSliderPose(int pane, unsigned long value, bool byTime)
{
    if (byTime) {
        const QTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value)).time();
        short hour = static_cast<short>(at.hour());
        short minute = static_cast<short>(at.minute());
        short second = static_cast<short>(at.second());
        m_pViewPane->SetTimerSliderPose(hour, minute, second);
        return;
    }
    m_pViewPane->SetProgressValue(pane, static_cast<int>(value));
}

void CPlayBackDlg::slot_ResetWndBtnStatus(int pane)
{
    m_pViewPane->ResetWnd(pane);
    // The view type depends on the active pane alone, so resetting another pane leaves it as it
    // is.
    if (pane == CGlobalAppData::Instance()->activePlaybackWnd.load())
        ChangeViewType();
}

void CPlayBackDlg::slot_SetSpeedInfo(int pane, int code)
{
    m_pViewPane->SetSpeedInfo(pane, code);
}

void CPlayBackDlg::slot_SetWndBtnStatus(int pane, Btn_type_EX button, int state)
{
    SetWndBtnStatus(pane, button, state);
}

void CPlayBackDlg::slot_SetWndMessage(int pane, QString text)
{
    m_pViewPane->SetMessage(pane, text);
}
