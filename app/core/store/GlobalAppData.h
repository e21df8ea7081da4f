#pragma once

#include "AlarmLinkQueue.h"
#include "AppMsgQueue.h"
#include "AppSkin.h"
#include "LogRecords.h"
#include "LogicMsg.h"
#include "PaneRecords.h"
#include "PendingRequests.h"
#include "PlayWndInfo.h"
#include "PromptRegistry.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Run-time flags of the tour plan runner and of the backup program; any
// thread reads and writes them.
struct Sys_Runtime_Info {
    // The backup program's state (backupState).
    enum BackupState : int32_t {
        BACKUP_STOPPED = 0,
        BACKUP_STARTING = 1,
        BACKUP_RUNNING = 2,
        BACKUP_PAUSED = 3
    };

    std::atomic<int32_t> tourRunning{0}; // 1 while a tour plan runs in the live view
    std::atomic<int32_t> backupState{BACKUP_STOPPED};
    std::atomic<uint8_t> closePending{0}; // repeat the main window's close when the backup program ends
    std::atomic<uint8_t> closeArg{0};     // the first argument of that close

    // Name of the running tour plan (empty when none).
    QByteArray TourTaskName() const;
    void SetTourTaskName(const QByteArray &name);

private:
    mutable std::mutex m_mutex;
    QByteArray m_tourTaskName;
};

// The process-wide state between the user interface and the logic engine,
// one front over classes with one job each, each guarding its own state:
//   CAppMsgQueue     the application message queue (bounded)
//   CPendingRequests the requests waiting for their answer, by sequence number
//   CAlarmLinkQueue  the alarm linkage orders (bounded)
//   CPromptRegistry  the alarm and operation entries
//   CPaneRecords     the play records of the live, alarm and playback panes
//                    (fixed tables; each record has its own lock)
//   CAppSkin         the skin files and the OEM type
// and a few shared UI state values. The calls below keep their names and
// forward; state of a new kind gets a class of its own beside these, with its
// lock and its tests, and calls here that forward to it.
//
// The queues, the registry and the counters may be used from any thread. The
// skin values are read once at construction and not changed afterwards, except
// the device-tree icons (CreateDevTreeImage, GUI thread), which are replaced
// whole. Skin lookups and GetDevTreeImage run on the GUI thread.
class CGlobalAppData {
public:
    // The object, created on the first call from whichever thread comes first.
    static CGlobalAppData *Instance();
    // Destroys it; queued messages are dropped. A later Instance() builds a
    // fresh one (reading the skin again). No other thread may still use it.
    static void UnInstance();

    CGlobalAppData(const CGlobalAppData &) = delete;
    CGlobalAppData &operator=(const CGlobalAppData &) = delete;

    // --- Application message queue ---------------------------------------
    // CAppMsgQueue's Push (0: full, the record dropped), PopFront, WaitFront,
    // WakeWaiters and Pop.
    uint32_t PushInnerMsg(const Inner_Msg &msg);
    int PopFronInnerMsg(Inner_Msg &msg);
    int WaitFronInnerMsg(Inner_Msg &msg, int timeout_ms);
    void WakeInnerMsgWaiters();
    int PopInnerMsg(uint32_t id, Inner_Msg &msg);

    // --- Pending requests ------------------------------------------------
    // CPendingRequests' Push (stamps msg.seq), Pop and NewSeq; the last gives
    // query, download and playback ids, which thus never equal a request's
    // sequence number.
    void PushRequestMsg(Inner_Msg &msg);
    int PopRequestMsg(uint32_t seq, Inner_Msg &msg);
    uint32_t NewRequestSeq();

    // --- Alarm-link queue ------------------------------------------------
    // CAlarmLinkQueue's Push (takes over info.linkage; 0: full, info left as
    // it was), Pop and Clear.
    uint32_t PushAlarmLinkInfo(Alarm_Link_Info &info);
    int PopAlarmLinkInfo(uint32_t id, Alarm_Link_Info &info);
    void ClearAlarmLinkInfos();

    // --- Prompt registry -------------------------------------------------
    // CPromptRegistry's Create, Create(values), Get and Erase. Records live as
    // long as this object.
    Prompt_Info *CreatePromptInfo();
    uint32_t CreatePromptInfo(const Prompt_Info &values);
    Prompt_Info *GetPromptInfo(uint32_t id);
    void ErasePromptInfo(uint32_t id);
    // CPromptRegistry's Copy, MarkDealed and Erase(made): they act only while
    // the id still names the entry made describes.
    bool CopyPromptInfo(uint32_t id, Prompt_Info &out) { return m_prompts.Copy(id, out); }
    bool MarkPromptInfoDealed(const Prompt_Info &made) { return m_prompts.MarkDealed(made); }
    bool ErasePromptInfo(const Prompt_Info &made) { return m_prompts.Erase(made); }

    // --- Pane records ----------------------------------------------------
    static constexpr int kLivePanes = CPaneRecords::kLivePanes;
    static constexpr int kAlarmPanes = CPaneRecords::kAlarmPanes;
    static constexpr int kPlaybackPanes = CPaneRecords::kPlaybackPanes;

    // CPaneRecords' Live, Alarm and Playback (null outside the range),
    // FindLive and FindPlayback. Records live as long as this object.
    CPlayWndInfo *GetPlayWndInfo(int index);
    CPlayWndInfo *GetPlayAlarmWndInfo(int index);
    CPlayWndInfo *GetPlaybackWndInfo(int index);
    CPlayWndInfo *GetPlayWndInfo(int64_t devId, int channel);
    CPlayWndInfo *GetPlaybackWndInfo(int64_t devId, int channel);
    // Register a pane's drawing label (its token, WindowToken::Handle) and
    // drawing handle; an index outside the range is ignored.
    void SetPlayWndHwnd(void *window, void *drawingHandle, int index);
    void SetPlayAlarmWndHwnd(void *window, void *drawingHandle, int index);
    void SetPlaybackWndHwnd(void *window, void *drawingHandle, int index);

    // --- Shared state values ---------------------------------------------
    Sys_Runtime_Info &Runtime() { return m_runtime; }
    std::atomic<int64_t> talkDevId{0}; // device with an open voice talk; 0 none
    std::atomic<int32_t> activeWnd{0}; // selected live pane
    std::atomic<int32_t> wndCount{0};  // live panes shown
    std::atomic<int32_t> activePlaybackWnd{0};
    std::atomic<int32_t> ptzSpeed{8};
    std::atomic<int32_t> ptzPreset{0};
    std::atomic<int32_t> ptzCruise{0};

    // --- Skin ------------------------------------------------------------
    // OEM variants of the interface (UIStyle/OEMType of the global Config.ini).
    enum OemType : int32_t { OEM_DEFAULT = 0, OEM_MIRENU = 1, OEM_TARVO = 2 };
    // Kinds of device-tree nodes; the state of a recorder, channel or IP
    // camera node is 0 connected, 1 disconnected, 2 playing, 3 recording.
    enum NodeType : int {
        NODE_GROUP = 0,
        NODE_RECORDER = 1,
        NODE_CHANNEL = 2,
        NODE_IPC = 3,
        NODE_ALARM = 4,
        NODE_ALARM_OUT = 5,
    };

    // The skin lookups forward to CAppSkin, whose header gives each one's
    // answer on a missing file, key or bad value; old name = CAppSkin's:
    // GetOEMType = OemType, Skin = Values, GetBorderStyle = BorderStyle,
    // GetUIStyleSheet = StyleSheet, GetIconPath = IconPath, GetPicturePath =
    // PicturePaths, GetBtnPicStyleSheet = BtnPicStyleSheet,
    // GetItemBtnStyleSheet = ItemBtnStyleSheet, GetBtnPicState = BtnPicState.
    int GetOEMType() const { return m_skin.OemType(); }
    const CSkinValues &Skin() const { return m_skin.Values(); }
    const QString &ButtonsDir() const { return m_skin.ButtonsDir(); }
    const QString &IconsDir() const { return m_skin.IconsDir(); }
    const QString &ResourcesDir() const { return m_skin.ResourcesDir(); }
    // mainMargins as left, top, right, bottom; mainSpace.
    void GetMainInterfaceMargins(int &left, int &top, int &right, int &bottom) const;
    void GetMainInterfaceSpace(int &space) const;
    QString GetBorderStyle(int which) const;
    QString GetUIStyleSheet(const QString &key, const QString &fileName) const;
    QString GetIconPath(const QString &name, const QString &group) const;
    void GetPicturePath(const QString &group, QString &normal, QString &hover, QString &checked,
                        QString &disable, const QString &fileName) const;
    QString GetBtnPicStyleSheet(const QString &group, int &width, int &height, bool check, bool border,
                                const QString &fileName) const;
    QString GetItemBtnStyleSheet(const QString &group, int &textStart, QRgb &normalColor, QRgb &checkedColor,
                                 const QString &fileName) const;
    CBtnPicState GetBtnPicState(const QString &group, const QString &fileName, bool checkable) const;
    // Configures a picture button (CPictureButton) from a picture group: its
    // state pictures, its state fonts when the group sets them, and a fixed
    // size when the group gives one.
    template <class Button>
    void SetBtnPicState(Button *button, const QString &group, const QString &fileName) const
    {
        if (!button)
            return;
        CBtnPicState state = GetBtnPicState(group, fileName, button->isCheckable());
        button->setStatePictures(state.pictures);
        if (!state.fonts.isEmpty())
            button->setStateFonts(state.fonts);
        if (!state.size.isEmpty()) {
            button->setMinimumSize(state.size);
            button->setMaximumSize(state.size);
        }
    }

    // CAppSkin::SetMissHook: only tests set it, to fail on a key the skin lacks.
    using SkinMissHook = CAppSkin::MissHook;
    static void SetSkinMissHook(SkinMissHook hook);
    // CAppSkin::DevTreeImage and LoadDevTreeImages.
    QIcon GetDevTreeImage(int nodeType, int state) const;
    void CreateDevTreeImage();

    // The value parsers of the skin files, CAppSkin's SplitPair, ParseQuad,
    // ParseColor and ColorStyleText.
    static int ParaseQString(const QString &text, QString &first, QString &second);
    static void ParaseQStringToMargins(const QString &text, int &a, int &b, int &c, int &d);
    static QRgb ParaseQStringToQRgb(const QString &text);
    static QString ParaseQStringToQString(const QString &text);

private:
    CGlobalAppData();
    ~CGlobalAppData();

    CAppMsgQueue m_innerMsgs;
    CPendingRequests m_requests;
    CAlarmLinkQueue m_alarmLinks;
    CPromptRegistry m_prompts;
    CPaneRecords m_panes;
    CAppSkin m_skin;
    Sys_Runtime_Info m_runtime;
};
