/*
 * Gives the process one shared object that owns the queues, the registries, the pane records and
 * the skin, built on demand by Instance and destroyed by UnInstance. Results come back from the
 * members unchanged, so their limits, return codes and locking apply here as they are. The pane
 * handle setters do slightly more: they look the pane up and then write to it. The one lock taken
 * in this layer guards the tour plan's name.
 */
#include "GlobalAppData.h"

#include "LazyInstance.h"

// Every call forwards to the part that does the job; see the header.

namespace {

// Only the holder is a global; the object itself, and with it the reading of the skin files, waits
// for the first Instance call instead of running during static initialisation.
CLazyInstance<CGlobalAppData> g_globalAppData;

} // namespace

QByteArray Sys_Runtime_Info::TourTaskName() const
{
    // The return value is copied before the lock is released. The flags beside the name are atomic
    // and need no lock, but a QByteArray must not be read while another thread assigns it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tourTaskName;
}

void Sys_Runtime_Info::SetTourTaskName(const QByteArray &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tourTaskName = name;
}

CGlobalAppData *CGlobalAppData::Instance()
{
    // The constructor is private, so the holder cannot call it; a lambda written inside this
    // member function can.
    return g_globalAppData.Get([] { return new CGlobalAppData; });
}

void CGlobalAppData::UnInstance()
{
    // Take gives up the pointer and the delete happens here, where the private destructor can be
    // reached. Prompt and pane pointers handed out earlier dangle from this point on.
    delete g_globalAppData.Take();
}

CGlobalAppData::CGlobalAppData() = default;

// Members are destroyed in the reverse of their declaration order, so the skin and the pane
// records go before the message queue.
CGlobalAppData::~CGlobalAppData() = default;

// --- Application message queue -------------------------------------------

uint32_t CGlobalAppData::PushInnerMsg(const Inner_Msg &msg)
{
    // A result of 0 means the message was dropped, so a caller that depends on its delivery has to
    // test it.
    return m_innerMsgs.Push(msg);
}

int CGlobalAppData::PopFronInnerMsg(Inner_Msg &msg)
{
    return m_innerMsgs.PopFront(msg);
}

int CGlobalAppData::WaitFronInnerMsg(Inner_Msg &msg, int timeout_ms)
{
    return m_innerMsgs.WaitFront(msg, timeout_ms);
}

void CGlobalAppData::WakeInnerMsgWaiters()
{
    // Releases threads blocked in WaitFronInnerMsg without queueing a message. They must have
    // stopped using the object before UnInstance deletes it.
    m_innerMsgs.WakeWaiters();
}

int CGlobalAppData::PopInnerMsg(uint32_t id, Inner_Msg &msg)
{
    return m_innerMsgs.Pop(id, msg);
}

// --- Pending requests ----------------------------------------------------

void CGlobalAppData::PushRequestMsg(Inner_Msg &msg)
{
    // The parameter is not const because the push writes the sequence number into msg.seq;
    // PopRequestMsg takes that number to find the request again.
    m_requests.Push(msg);
}

int CGlobalAppData::PopRequestMsg(uint32_t seq, Inner_Msg &msg)
{
    return m_requests.Pop(seq, msg);
}

uint32_t CGlobalAppData::NewRequestSeq()
{
    return m_requests.NewSeq();
}

// --- Alarm-link queue ----------------------------------------------------

uint32_t CGlobalAppData::PushAlarmLinkInfo(Alarm_Link_Info &info)
{
    // After a successful push the linkage belongs to the queue and the caller must not release it;
    // after a 0 it is still the caller's.
    return m_alarmLinks.Push(info);
}

int CGlobalAppData::PopAlarmLinkInfo(uint32_t id, Alarm_Link_Info &info)
{
    return m_alarmLinks.Pop(id, info);
}

void CGlobalAppData::ClearAlarmLinkInfos()
{
    m_alarmLinks.Clear();
}

// --- Prompt registry -----------------------------------------------------

Prompt_Info *CGlobalAppData::CreatePromptInfo()
{
    return m_prompts.Create();
}

uint32_t CGlobalAppData::CreatePromptInfo(const Prompt_Info &values)
{
    return m_prompts.Create(values);
}

Prompt_Info *CGlobalAppData::GetPromptInfo(uint32_t id)
{
    return m_prompts.Get(id);
}

void CGlobalAppData::ErasePromptInfo(uint32_t id)
{
    // Goes by the number alone. The overload taking a Prompt_Info also checks that the id still
    // names the same entry.
    m_prompts.Erase(id);
}

// --- Pane records --------------------------------------------------------

CPlayWndInfo *CGlobalAppData::GetPlayWndInfo(int index)
{
    return m_panes.Live(index);
}

CPlayWndInfo *CGlobalAppData::GetPlayAlarmWndInfo(int index)
{
    return m_panes.Alarm(index);
}

CPlayWndInfo *CGlobalAppData::GetPlaybackWndInfo(int index)
{
    return m_panes.Playback(index);
}

CPlayWndInfo *CGlobalAppData::GetPlayWndInfo(int64_t devId, int channel)
{
    return m_panes.FindLive(devId, channel);
}

CPlayWndInfo *CGlobalAppData::GetPlaybackWndInfo(int64_t devId, int channel)
{
    return m_panes.FindPlayback(devId, channel);
}

void CGlobalAppData::SetPlayWndHwnd(void *window, void *drawingHandle, int index)
{
    // An index outside the live table gives null and nothing is written; the alarm and playback
    // setters do the same with their own tables.
    if (CPlayWndInfo *pane = m_panes.Live(index))
        pane->SetHWnd(window, drawingHandle);
}

void CGlobalAppData::SetPlayAlarmWndHwnd(void *window, void *drawingHandle, int index)
{
    if (CPlayWndInfo *pane = m_panes.Alarm(index))
        pane->SetHWnd(window, drawingHandle);
}

void CGlobalAppData::SetPlaybackWndHwnd(void *window, void *drawingHandle, int index)
{
    if (CPlayWndInfo *pane = m_panes.Playback(index))
        pane->SetHWnd(window, drawingHandle);
}

// --- Skin ----------------------------------------------------------------

static_assert(CGlobalAppData::OEM_DEFAULT == 0 && CGlobalAppData::OEM_MIRENU == 1 &&
                  CGlobalAppData::OEM_TARVO == 2,
              "the skin reports the OEM type by these numbers");

void CGlobalAppData::GetMainInterfaceMargins(int &left, int &top, int &right, int &bottom) const
{
    // The skin's values stay fixed after construction, so holding a reference without a lock is
    // enough.
    const QMargins &margins = m_skin.Values().mainMargins;
    left = margins.left();
    top = margins.top();
    right = margins.right();
    bottom = margins.bottom();
}

void CGlobalAppData::GetMainInterfaceSpace(int &space) const
{
    space = m_skin.Values().mainSpace;
}

QString CGlobalAppData::GetBorderStyle(int which) const
{
    return m_skin.BorderStyle(which);
}

QString CGlobalAppData::GetUIStyleSheet(const QString &key, const QString &fileName) const
{
    return m_skin.StyleSheet(key, fileName);
}

QString CGlobalAppData::GetIconPath(const QString &name, const QString &group) const
{
    return m_skin.IconPath(name, group);
}

void CGlobalAppData::GetPicturePath(const QString &group, QString &normal, QString &hover, QString &checked,
                                    QString &disable, const QString &fileName) const
{
    m_skin.PicturePaths(group, normal, hover, checked, disable, fileName);
}

QString CGlobalAppData::GetBtnPicStyleSheet(const QString &group, int &width, int &height, bool check,
                                            bool border, const QString &fileName) const
{
    return m_skin.BtnPicStyleSheet(group, width, height, check, border, fileName);
}

QString CGlobalAppData::GetItemBtnStyleSheet(const QString &group, int &textStart, QRgb &normalColor,
                                             QRgb &checkedColor, const QString &fileName) const
{
    return m_skin.ItemBtnStyleSheet(group, textStart, normalColor, checkedColor, fileName);
}

CBtnPicState CGlobalAppData::GetBtnPicState(const QString &group, const QString &fileName,
                                            bool checkable) const
{
    return m_skin.BtnPicState(group, fileName, checkable);
}

void CGlobalAppData::SetSkinMissHook(SkinMissHook hook)
{
    // The hook belongs to the CAppSkin class and not to m_skin, so it can be set before Instance
    // has built the object.
    CAppSkin::SetMissHook(hook);
}

QIcon CGlobalAppData::GetDevTreeImage(int nodeType, int state) const
{
    // The icon is returned by value, so one already handed out stays usable when
    // CreateDevTreeImage replaces the set.
    return m_skin.DevTreeImage(nodeType, state);
}

void CGlobalAppData::CreateDevTreeImage()
{
    m_skin.LoadDevTreeImages();
}

int CGlobalAppData::ParaseQString(const QString &text, QString &first, QString &second)
{
    // This and the three parsers after it are static and use no member, so calling them does not
    // create the object.
    return CAppSkin::SplitPair(text, first, second);
}

void CGlobalAppData::ParaseQStringToMargins(const QString &text, int &a, int &b, int &c, int &d)
{
    CAppSkin::ParseQuad(text, a, b, c, d);
}

QRgb CGlobalAppData::ParaseQStringToQRgb(const QString &text)
{
    return CAppSkin::ParseColor(text);
}

QString CGlobalAppData::ParaseQStringToQString(const QString &text)
{
    return CAppSkin::ColorStyleText(text);
}
