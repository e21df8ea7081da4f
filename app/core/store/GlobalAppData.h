#pragma once

#include "LogRecords.h"
#include "LogicMsg.h"
#include "PlayWndInfo.h"
#include "XMLAlarmType.h"

#include <QIcon>
#include <QMargins>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

// One alarm linkage order, from the alarm handle's thread to the message
// thread. Moved, not copied: it owns its linkage.
struct Alarm_Link_Info {
    uint32_t id = 0; // queue id
    int64_t devId = 0;
    int32_t channel = 0;                   // channel or alarm input
    int32_t alarmType = 0;                 // 0 alarm input, 1 motion, 2 video masking, 3 video loss
    std::unique_ptr<XMLAlarmType> linkage; // the linkage settings of that source and type
};

// The skin values read once from OEMStyle.conf and PicSetting.Conf. A missing
// or malformed key leaves the value given here (colours 10,10,10).
struct CSkinValues {
    QRgb mainColor = kAbsentColor;
    QString mainColorText = kAbsentColorText;
    QRgb sideItemColor = kAbsentColor;
    QRgb sideItemSelColor = kAbsentColor;
    QRgb subSideItemColor = kAbsentColor;
    QRgb subSideItemSelColor = kAbsentColor;
    int sideWidth = 0; // pixels
    QRgb borderColor = kAbsentColor;
    QString borderColorText = kAbsentColorText;
    QString sideBorderStyle; // style text of the side panels' borders
    QString subSideBorderStyle;
    int subSideItemBorder = 0; // pixels
    QRgb subSideItemBorderColor = 0;
    QMargins mainMargins;
    int mainSpace = 0;
    int leftRight = 0;     // not 0: the pages lay out their side panel the other way
    int mainSideWidth = 0; // the live view's side panel
    QMargins mainSideMargins;
    int playbackSideWidth = 0; // the side panel of the playback, device and business pages
    QMargins playbackSideMargins;
    QSize ptzPadSize{127, 127};
    int ptzOutRadius = 0;
    int ptzInRadius = 0;
    QSize sysBtnSize{0, 0};
    QSize sysBtnSingleSize{0, 0};
    int sysBtnSpace = 0;

    static constexpr QRgb kAbsentColor = 0xFF0A0A0A;
    static inline const QString kAbsentColorText = QStringLiteral("rgb(10,10,10);");
};

// What a picture button gets from a picture group (SetBtnPicState).
struct CBtnPicState {
    QStringList
        pictures;      // Normal, Hover, Click, Disable[, CheckNormal, CheckHover, CheckClick, CheckDisable]
    QStringList fonts; // FontNormal, FontHover, FontPress, FontDisable as style texts; empty when not set
    QSize size;        // both not 0 when the group fixes the size; else empty
};

// The process-wide state between the user interface and the logic engine:
// the application message queue, the pending requests, the alarm-link queue,
// the prompt registry, the pane records, shared UI state values, and the
// skin lookups over OEMStyle.conf, PicSetting.Conf and IconSetting.Conf in
// <app dir>/../Resources.
//
// The queues, the registry and the counters may be used from any thread;
// each queue is guarded by its own mutex, held for one operation. The skin
// values are read once at construction and not changed afterwards, except
// the device-tree icons (CreateDevTreeImage, GUI thread). Skin lookups and
// GetDevTreeImage run on the GUI thread.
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
    // Queues a copy of msg; returns its id. Records are taken in the order
    // they were pushed, also across threads.
    uint32_t PushInnerMsg(const Inner_Msg &msg);
    // Takes the oldest record into msg: 0; -1 with msg untouched when empty.
    int PopFronInnerMsg(Inner_Msg &msg);
    // As PopFronInnerMsg, waiting up to timeout_ms for a record when the
    // queue is empty; a push wakes the wait at once, and so does
    // WakeInnerMsgWaiters (then -1).
    int WaitFronInnerMsg(Inner_Msg &msg, int timeout_ms);
    // Ends every wait of WaitFronInnerMsg now (a thread being stopped).
    void WakeInnerMsgWaiters();
    // Takes the record of that id: 0; -1 with msg untouched when none.
    int PopInnerMsg(uint32_t id, Inner_Msg &msg);

    // --- Pending requests ------------------------------------------------
    // Writes a fresh sequence number into msg.seq and keeps a copy under it.
    void PushRequestMsg(Inner_Msg &msg);
    // Takes the request of that sequence number: 0; -1 with msg untouched.
    int PopRequestMsg(uint32_t seq, Inner_Msg &msg);
    // A fresh number from the request counter, for query, download and
    // playback ids, which thus never equal a request's sequence number.
    uint32_t NewRequestSeq();

    // --- Alarm-link queue ------------------------------------------------
    // Writes a fresh id into info.id and queues the order, taking over its
    // linkage (info.linkage is empty afterwards). Returns the id.
    uint32_t PushAlarmLinkInfo(Alarm_Link_Info &info);
    // Moves the order of that id into info (its linkage now belongs to the
    // caller): 0; -1 with info untouched when none.
    int PopAlarmLinkInfo(uint32_t id, Alarm_Link_Info &info);
    // Drops every queued order with its linkage.
    void ClearAlarmLinkInfos();

    // --- Prompt registry -------------------------------------------------
    // A registered record: the one released longest ago, as it was (id and
    // contents), or a new zeroed one with a fresh id. The caller fills every
    // field and clears bDealed. Records live as long as this object.
    Prompt_Info *CreatePromptInfo();
    // The same, filled with the fields of values (its id aside) under the
    // registry's lock, so that the entry is whole for any thread that looks
    // its id up afterwards; returns the id.
    uint32_t CreatePromptInfo(const Prompt_Info &values);
    // The record registered under id, or null.
    Prompt_Info *GetPromptInfo(uint32_t id);
    // Unregisters the record of id, sets its bDealed and keeps it for reuse;
    // nothing for an unknown id.
    void ErasePromptInfo(uint32_t id);

    // --- Pane records ----------------------------------------------------
    static constexpr int kLivePanes = 64;
    static constexpr int kAlarmPanes = 9;
    static constexpr int kPlaybackPanes = 4;

    // The record of a live pane 0-63, alarm pane 0-8, playback pane 0-3; null
    // outside the range. Records live as long as this object.
    CPlayWndInfo *GetPlayWndInfo(int index);
    CPlayWndInfo *GetPlayAlarmWndInfo(int index);
    CPlayWndInfo *GetPlaybackWndInfo(int index);
    // The first live pane in live view of that device and channel, or null.
    CPlayWndInfo *GetPlayWndInfo(int64_t devId, int channel);
    // The first playback pane in playback (state above 1) of that device and
    // channel, or null.
    CPlayWndInfo *GetPlaybackWndInfo(int64_t devId, int channel);
    // Register a pane's widget and drawing handle; an index outside the
    // range is ignored.
    void SetPlayWndHwnd(QWidget *widget, void *drawingHandle, int index);
    void SetPlayAlarmWndHwnd(QWidget *widget, void *drawingHandle, int index);
    void SetPlaybackWndHwnd(QWidget *widget, void *drawingHandle, int index);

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

    int GetOEMType() const { return m_oemType; }
    const CSkinValues &Skin() const { return m_skin; }
    // Absolute paths of Resources/buttons, Resources/icons and Resources;
    // empty when the folder was missing at construction.
    const QString &ButtonsDir() const { return m_buttonsDir; }
    const QString &IconsDir() const { return m_iconsDir; }
    const QString &ResourcesDir() const { return m_resourcesDir; }

    void GetMainInterfaceMargins(int &left, int &top, int &right, int &bottom) const;
    void GetMainInterfaceSpace(int &space) const;
    // sideBorderStyle for 0, subSideBorderStyle for 1, else empty.
    QString GetBorderStyle(int which) const;

    // The text of key ("/Group/Key") in the file fileName of Resources; empty
    // when absent.
    QString GetUIStyleSheet(const QString &key, const QString &fileName) const;
    // iconsDir/<value of group/name in IconSetting.Conf>; iconsDir + "/" when
    // absent.
    QString GetIconPath(const QString &name, const QString &group) const;
    // buttonsDir/<value> of the group's Normal, Hover, Checked and Disable in
    // the file fileName of Resources/buttons.
    void GetPicturePath(const QString &group, QString &normal, QString &hover, QString &checked,
                        QString &disable, const QString &fileName) const;
    // A tool-button style sheet from a picture group: pictures, font colours,
    // a 1-pixel border in the border colour when border is set; the pressed
    // and checked faces show "Check" when check is set, else "Click". A valid
    // "size" pair sets width and height (else they are untouched).
    QString GetBtnPicStyleSheet(const QString &group, int &width, int &height, bool check, bool border,
                                const QString &fileName) const;
    // A list-item tool-button style sheet from a picture group, sized by its
    // normal picture; textStart ("fontStart", else 10) and the normal and
    // checked text colours ("fontNormal", "fontChecked", else the main colour).
    QString GetItemBtnStyleSheet(const QString &group, int &textStart, QRgb &normalColor, QRgb &checkedColor,
                                 const QString &fileName) const;
    // The pictures (four, or eight for a checkable button), font colours and
    // size a picture group gives.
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

    // Called with the file name and the key whenever one of the lookups above
    // misses a picture, icon or style key that a control asks for (optional
    // keys such as font colours, sizes and text indents are not reported).
    // Only tests set it (to fail on a key the skin lacks); null removes it.
    using SkinMissHook = void (*)(const QString &fileName, const QString &key);
    static void SetSkinMissHook(SkinMissHook hook);
    // The icon of a device-tree node; a null icon for a cell no icon fills.
    QIcon GetDevTreeImage(int nodeType, int state) const;
    // (Re)loads the device-tree icons from IconSetting.Conf group MainWnd.
    void CreateDevTreeImage();

    // Value parsers of the skin files; numbers are decimal, text that is not
    // a number counts 0.
    // Splits at the first ':': 0; -1 with the outputs untouched when the text
    // is empty or starts with ':' or has none.
    static int ParaseQString(const QString &text, QString &first, QString &second);
    // "a:b:c:d" into four numbers; a missing part repeats the last one
    // ("1:2" gives 1, 2, 2, 2). Nothing written for an empty or malformed text.
    static void ParaseQStringToMargins(const QString &text, int &a, int &b, int &c, int &d);
    // "r:g:b" as a packed opaque colour, each number cut to 8 bits; 10,10,10
    // for an empty or malformed text.
    static QRgb ParaseQStringToQRgb(const QString &text);
    // The same colour as the style text "rgb(r,g,b);".
    static QString ParaseQStringToQString(const QString &text);

private:
    CGlobalAppData();
    ~CGlobalAppData();

    void ReadDirectories();
    void ReadOemType();
    void ReadAllFontColorSet();
    void ReadAllBorderSet();
    void ReadMainInterfaceSeg();
    void ReadPTZDirection();
    void ReadSysCloseBtnInfo();

    // Application message queue. Entries are kept by a 64-bit order number
    // whose low 32 bits are the id, so the order survives the id's wrap.
    std::mutex m_innerMutex;
    std::condition_variable m_innerPushed;
    std::map<uint64_t, Inner_Msg> m_innerMsgs;
    uint64_t m_innerOrder = 0;
    uint64_t m_innerWakes = 0;

    std::mutex m_requestMutex;
    std::map<uint32_t, Inner_Msg> m_requestMsgs;
    std::atomic<uint32_t> m_requestSeq{0};

    std::array<std::unique_ptr<CPlayWndInfo>, kLivePanes> m_playWnds;
    std::array<std::unique_ptr<CPlayWndInfo>, kAlarmPanes> m_alarmWnds;
    std::array<std::unique_ptr<CPlayWndInfo>, kPlaybackPanes> m_playbackWnds;

    std::mutex m_alarmLinkMutex;
    std::map<uint32_t, Alarm_Link_Info> m_alarmLinks;
    std::atomic<uint32_t> m_alarmLinkId{0};

    QString m_buttonsDir;
    QString m_iconsDir;
    QString m_resourcesDir;
    int32_t m_oemType = OEM_DEFAULT;
    Sys_Runtime_Info m_runtime;

    std::mutex m_promptMutex;
    std::map<uint32_t, Prompt_Info *> m_prompts;
    std::deque<Prompt_Info *> m_freePrompts;
    std::vector<std::unique_ptr<Prompt_Info>> m_promptRecords;
    uint32_t m_promptId = 0;

    CSkinValues m_skin;
    static constexpr int kNodeTypes = 6;
    static constexpr int kNodeStates = 4;
    std::vector<QIcon> m_treeIcons;
    std::array<std::array<int, kNodeStates>, kNodeTypes> m_treeIconIndex{};
};
