// The live view remembered at quit and shown again after the next login.
#include "MainWidget.h"

#include "AtomicFile.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MonitorHandle.h"
#include "PlayWndInfo.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "RTMonitorOption.h"
#include "StoredSecret.h"
#include "SvacDecodeSet.h"
#include "XMLTask.h"

#include <QFileInfo>

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace {

// Where the channel's SVAC live-decode record keeps what the preview carries.
constexpr size_t kPreviewSvacDevice = 0;
// Byte offsets into the record: the 8-byte device id at 0 ends where the channel begins, and the
// password fills 12 to 267, just before the ROI byte at 268. SavePreview reads and restorePreview
// writes through these same constants.
constexpr size_t kPreviewSvacChannel = 8;
constexpr size_t kPreviewSvacPassword = 12;
// Counts the terminating zero, so the text itself has at most 255 bytes.
constexpr size_t kPreviewSvacPasswordBytes = 256;
constexpr size_t kPreviewSvacRoi = 268;
constexpr size_t kPreviewSvacShowType = 272;
constexpr size_t kPreviewSvacEnable = 276;

// The pane counts the live grid has a layout for.
constexpr int kPreviewLayouts[] = {1, 4, 6, 7, 8, 9, 10, 13, 16, 19, 20, 25, 36, 49, 64};

bool PreviewStreamKnown(int streamType)
{
    // 0-1 main, 2-4 sub.
    return streamType >= 0 && streamType <= 4;
}

QString PreviewFile()
{
    return CDataCenter::Instance()->PreviewFilePath();
}

} // namespace

void CMainWidget::SavePreview()
{
    CDataCenter *store = CDataCenter::Instance();
    const QString path = PreviewFile();
    if (!store->m_sysConfig.basic.RecoverPreview || path.isEmpty())
        return;
    // Not looked at since the login when the recovery was turned on later:
    // a file that is no live view kept at quit goes aside, not under this one.
    if (QFileInfo::exists(path)) {
        // The document read is thrown away; the call is made only for what LoadPreviewFile does
        // with a bad file.
        tinyxml2::XMLDocument before;
        store->LoadPreviewFile(before);
    }
    CGlobalAppData *app = CGlobalAppData::Instance();
    const int shown = std::clamp(app->wndCount.load(), 0, int(CGlobalAppData::kLivePanes));
    const QByteArray task = app->Runtime().TourTaskName();
    // A tour without a name counts as not running, since restorePreview finds the plan by its name
    // alone.
    const bool touring = app->Runtime().tourRunning.load() == 1 && !task.isEmpty();

    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement *root = doc.NewElement(kPreviewRootElement);
    doc.InsertEndChild(root);
    tinyxml2::XMLElement *monitor = doc.NewElement("monitor");
    root->InsertEndChild(monitor);
    monitor->SetAttribute("ScreenNumber", shown);
    monitor->SetAttribute("bProj", touring ? 1 : 0);
    monitor->SetAttribute("ProjName", touring ? task.constData() : "");

    for (int i = 0; i < shown; ++i) {
        CPlayWndInfo *pane = app->GetPlayWndInfo(i);
        if (!pane)
            continue;
        int64_t devId;
        int channel, streamType, playStatus;
        bool idle;
        {
            auto lock = pane->Lock();
            // An idle pane skips the openKind test; whether it is written is decided below by what
            // the monitor handle keeps for it.
            idle = pane->state == CPlayWndInfo::STATE_IDLE;
            if (!idle && pane->openKind != CPlayWndInfo::OPEN_BY_OPERATOR)
                continue;
            // The second pane of a dual SVAC display comes back with its primary.
            if (pane->partner && !pane->pairMain)
                continue;
            devId = pane->devId;
            channel = pane->channel;
            streamType = pane->streamType;
            // restorePreview reopens a pane only when this value is 1.
            playStatus = pane->streamOpen;
        }
        if (idle) {
            // Not playing: what the operator opened in it is kept while it
            // waits for its device, or after its device dropped or could not
            // log in, and comes back at the next login.
            CMonitorHandle::KeptPane kept;
            // Asked after the pane's lock is released. A kept pane whose device is no longer in
            // the store is left out.
            if (!CMonitorHandle::Instance()->Kept(i, kept) || !CDeviceRef(store->GetDevcInfo(kept.devId)))
                continue;
            devId = kept.devId;
            channel = kept.channel;
            streamType = kept.streamType;
            // The pane is not playing, but restorePreview would skip it with any value other than
            // 1.
            playStatus = 1;
        }
        __SVACREAL_DECODESET set;
        // The enable byte is looked at only after the lookup returned 0; otherwise the record's
        // contents are not used and the pane is written with supportSVAC 0.
        const bool svac = store->GetChannelSVACDecodeTye(static_cast<long>(devId), channel, set) == 0 &&
                          set.data[kPreviewSvacEnable] != 0;
        QByteArray password;
        int roi = 0, showType = 0;
        if (svac) {
            const char *text = reinterpret_cast<const char *>(set.data + kPreviewSvacPassword);
            // The length is capped at 255, so a field without a terminating zero is not read on
            // into the ROI byte.
            password = QByteArray(text, static_cast<int>(strnlen(text, kPreviewSvacPasswordBytes - 1)));
            roi = set.data[kPreviewSvacRoi] != 0 ? 1 : 0;
            // Copied bytewise because the integer lies inside a byte array, where a cast pointer
            // would break aliasing rules.
            std::memcpy(&showType, set.data + kPreviewSvacShowType, sizeof showType);
        }
        tinyxml2::XMLElement *wnd = doc.NewElement("Wnd");
        wnd->SetAttribute("WndNo", i);
        wnd->SetAttribute("RealPlayType", streamType);
        wnd->SetAttribute("DevID", static_cast<uint64_t>(devId));
        wnd->SetAttribute("ChannelNo", channel);
        wnd->SetAttribute("PlayStatus", playStatus);
        wnd->SetAttribute("ShowType", showType);
        wnd->SetAttribute("supportSVAC", svac ? 1 : 0);
        wnd->SetAttribute("ROI", roi);
        // The password is written encoded, and restorePreview decodes it with the matching call.
        // SetAttribute copies the text, so the temporary byte array may go at the end of the
        // statement.
        wnd->SetAttribute("DECPW", EncodeStoredSecret(QString::fromUtf8(password)).toUtf8().constData());
        monitor->InsertEndChild(wnd);
    }
    // Holds decode passwords: readable by the owner only.
    AtomicFile::SaveXml(doc, path, true);
}

void CMainWidget::restorePreview()
{
    CDataCenter *store = CDataCenter::Instance();
    const QString path = PreviewFile();
    if (!store->m_sysConfig.basic.RecoverPreview || path.isEmpty())
        return;
    // A file that cannot be read is set aside and reported, never written over
    // at quit.
    tinyxml2::XMLDocument doc;
    if (store->LoadPreviewFile(doc) != 0)
        return;
    const tinyxml2::XMLElement *root = doc.RootElement();
    const tinyxml2::XMLElement *monitor = root ? root->FirstChildElement("monitor") : nullptr;
    if (!monitor || !monitor->Attribute("ScreenNumber"))
        return;
    int shown = 0;
    // With an unreadable number no pane is reopened, as the loop below stops at shown, but the
    // tour can still be resumed.
    if (monitor->QueryIntAttribute("ScreenNumber", &shown) != tinyxml2::XML_SUCCESS)
        shown = 0;
    int proj = 0;
    const char *projName = monitor->Attribute("ProjName");
    // projName points into doc, so doc has to outlive the search for the plan at the end.
    const bool resumeTour =
        monitor->QueryIntAttribute("bProj", &proj) == tinyxml2::XML_SUCCESS && proj != 0 && projName && *projName;

    // A count without a layout, such as 5, leaves the grid as it is; up to 5 saved panes are still
    // opened.
    if (shown > 0 && std::find(std::begin(kPreviewLayouts), std::end(kPreviewLayouts), shown) !=
                         std::end(kPreviewLayouts) && m_pRTMonitorOption)
        m_pRTMonitorOption->ChangeWndNum(shown);

    int seen = 0;
    // seen counts skipped elements too, because continue still runs the increment. With
    // ScreenNumber 4, only the first four elements are ever looked at, however many the file
    // holds.
    for (const tinyxml2::XMLElement *wnd = monitor->FirstChildElement(); wnd && seen < shown;
         wnd = wnd->NextSiblingElement(), ++seen) {
        int playStatus = 0, wndNo = -1, channel = 0, streamType = 0, showType = 0, roi = 0;
        int64_t devId = 0;
        // These five are required: if one is missing or not a number, this pane alone is skipped
        // and the others still come back.
        if (wnd->QueryIntAttribute("PlayStatus", &playStatus) != tinyxml2::XML_SUCCESS ||
            wnd->QueryIntAttribute("WndNo", &wndNo) != tinyxml2::XML_SUCCESS ||
            wnd->QueryInt64Attribute("DevID", &devId) != tinyxml2::XML_SUCCESS ||
            wnd->QueryIntAttribute("ChannelNo", &channel) != tinyxml2::XML_SUCCESS ||
            wnd->QueryIntAttribute("RealPlayType", &streamType) != tinyxml2::XML_SUCCESS)
            continue;
        // The values come from a file, so the pane number and stream type are checked before they
        // reach OpenVideo.
        if (playStatus != 1 || wndNo < 0 || wndNo >= CGlobalAppData::kLivePanes || !PreviewStreamKnown(streamType))
            continue;
        const CDeviceRef device(store->GetDevcInfo(devId));
        if (!device)
            continue;
        // Optional, as is ROI: a failed query leaves the variable untouched, so it keeps its 0.
        wnd->QueryIntAttribute("ShowType", &showType);
        wnd->QueryIntAttribute("ROI", &roi);
        const char *stored = wnd->Attribute("DECPW");
        // Room is left for the terminating zero.
        const QByteArray password = FixedText::Cut(
            DecodeStoredSecret(QString::fromUtf8(stored ? stored : "")).toUtf8(), kPreviewSvacPasswordBytes - 1);
        __SVACREAL_DECODESET set;
        std::memcpy(set.data + kPreviewSvacDevice, &devId, sizeof devId);
        std::memcpy(set.data + kPreviewSvacChannel, &channel, sizeof channel);
        // At most 255 bytes are copied from offset 12, so the last lands at 266 and the ROI byte
        // at 268 is not touched.
        std::memcpy(set.data + kPreviewSvacPassword, password.constData(), static_cast<size_t>(password.size()));
        set.data[kPreviewSvacRoi] = roi != 0 ? 1 : 0;
        std::memcpy(set.data + kPreviewSvacShowType, &showType, sizeof showType);
        // Stored before OpenVideo, so the channel's decode record is already in place when the
        // pane is opened.
        store->AddChannelSVACDecodeTye(static_cast<long>(devId), channel, set);
        // Opened as the operator's own, since SavePreview leaves out playing panes of any other
        // kind; this one is then remembered again at the next quit.
        CMonitorHandle::Instance()->OpenVideo(static_cast<long>(devId), channel, streamType, wndNo,
                                              CPlayWndInfo::OPEN_BY_OPERATOR, true, false, 0, nullptr);
    }

    // The right is checked again now, as the user's rights may have changed since the tour was
    // saved.
    if (!resumeTour || !store->GetPower(RIGHT_MONITOR_PLAN))
        return;
    XMLMonitorScheme &scheme = store->m_monitorScheme;
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask()) {
        if (task->name() != projName)
            continue;
        CProcessMonitorProject *runner = CProjectCommandHandler::Instance()->Runner();
        // The plan has to be set before the thread that runs it is started.
        runner->SetTask(task, false);
        runner->startThread();
        Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
        // This flag and the name below are what SavePreview reads, so a resumed tour is saved
        // again at quit.
        runtime.tourRunning = 1;
        runtime.SetTourTaskName(QByteArray::fromStdString(task->name()));
        // Only the first plan of that name is started; if none matches, the loop ends and no tour
        // runs.
        return;
    }
}
