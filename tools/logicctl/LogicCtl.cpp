/*
 * Runs a line-based script against the logic engine and prints what happens. Start prepares a
 * program folder, the dispatcher and the bootstrap; RunScript then parses each line and hands it
 * to a Do method, which returns 0 to go on, 1 for a failed expectation or 2 for a line that cannot
 * be run. Messages passing the tap are printed and appended to m_seen, which waits search under
 * m_seenMutex; a matched message can feed later sends. Start must succeed before a script sends
 * anything, and Stop tears the parts down in a fixed order.
 */
#include "LogicCtl.h"

#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicMdl.h"
#include "LogicMsgTable.h"
#include "LoginDeviceMdl.h"
#include "PlaybackDataCenter.h"
#include "ViewPane.h"
#include "WindowTokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>

namespace {

// The numeric fields of a message that send sets and wait compares.
struct Field
{
    const char *name;
    // Tells Get and Set how many bytes to copy and whether to extend the sign. It must agree with
    // the type of the member at offset.
    enum Width { I32, U32, I64 } width;
    size_t offset;
};

// The row order is the order in which FormatLogicMsg prints the fields. A new row becomes usable
// at once in send, wait and @ references, as they all look names up here.
const Field kFields[] = {
    {"seq", Field::U32, offsetof(Inner_Msg, seq)},       {"result", Field::I32, offsetof(Inner_Msg, result)},
    {"dev", Field::I64, offsetof(Inner_Msg, devId)},     {"channel", Field::I32, offsetof(Inner_Msg, channel)},
    {"param", Field::I32, offsetof(Inner_Msg, param)},   {"param2", Field::I32, offsetof(Inner_Msg, param2)},
    {"param3", Field::I32, offsetof(Inner_Msg, param3)}, {"value", Field::I64, offsetof(Inner_Msg, value)},
    {"value2", Field::I64, offsetof(Inner_Msg, value2)}, {"value3", Field::I64, offsetof(Inner_Msg, value3)},
    {"park", Field::U32, offsetof(Inner_Msg, parkKey)},
};

// The result points into the static table, so it stays valid for the whole run. Null means an
// unknown name, which the callers turn into result 2.
const Field *FindField(const std::string &name)
{
    for (const Field &field : kFields)
        if (name == field.name)
            return &field;
    return nullptr;
}

// Widens a field to 64 bits so that all widths compare and print alike. Four bytes of 0xFF give -1
// as I32 but 4294967295 as U32. The bytes are copied with memcpy, which needs no alignment and
// breaks no aliasing rule.
int64_t Get(const Inner_Msg &msg, const Field &field)
{
    const char *at = reinterpret_cast<const char *>(&msg) + field.offset;
    switch (field.width) {
    case Field::I32: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case Field::U32: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default: {
        int64_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    }
}

// Both 32-bit widths share one branch, since only the low 32 bits are kept and the sign is a
// matter of reading. Setting -1 stores 0xFFFFFFFF, which Get returns as -1 for I32 and as
// 4294967295 for U32.
void Set(Inner_Msg &msg, const Field &field, int64_t value)
{
    char *at = reinterpret_cast<char *>(&msg) + field.offset;
    if (field.width == Field::I64) {
        std::memcpy(at, &value, sizeof value);
    } else {
        const uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(at, &v, sizeof v);
    }
}

// A message type by code or name; false when neither.
bool TypeOf(const std::string &word, int32_t &type)
{
    // A number is taken as it is, even when the type table does not list it. A number outside the
    // 32-bit range falls through to the lookup by name. On false, type is left untouched.
    int64_t code = 0;
    if (ParseLogicScriptInt(word, code) && code >= INT32_MIN && code <= INT32_MAX) {
        type = static_cast<int32_t>(code);
        return true;
    }
    if (const LogicMsgTypeInfo *info = FindLogicMsgTypeByName(word.c_str())) {
        type = info->type;
        return true;
    }
    return false;
}

// Texts worth printing: operation-log lines and snapshot paths.
bool HasText(const Inner_Msg &msg)
{
    return (msg.type == MSG_PROMPT_INFO && msg.param == PROMPT_PARAM_OPERATION_LOG) || msg.type == MSG_CAPTURE_RESULT;
}

// Stops at the first zero byte or after max bytes, so a completely filled array needs no
// terminator. Quotes, backslashes and control characters become hex escapes, a tab for instance
// \x09, which keeps the output on one line. Bytes from 0x80 up pass unchanged, so UTF-8 text
// survives.
std::string Quoted(const char *text, size_t max)
{
    std::string out = "\"";
    for (size_t i = 0; i < max && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// How long an absent line watches when it gives no "for" field.
constexpr int kDefaultAbsentMs = 1000;
// One hour, the longest time a script may ask for in sleep, wait or absent; a larger value makes
// the line invalid.
constexpr int kMaxWaitMs = 3600 * 1000;

} // namespace

// A type not in the table is printed by its number alone, without a name. The text is added only
// for the messages HasText accepts.
std::string FormatLogicMsg(const char *kind, const Inner_Msg &msg)
{
    std::ostringstream line;
    line << kind << " type=" << msg.type;
    if (const LogicMsgTypeInfo *info = FindLogicMsgType(msg.type))
        line << " name=" << info->name;
    for (const Field &field : kFields)
        line << ' ' << field.name << '=' << Get(msg, field);
    if (HasText(msg))
        line << " text=" << Quoted(msg.text, sizeof msg.text);
    return line.str();
}

CLogicCtl::CLogicCtl(const Options &options, std::ostream &out) : m_options(options), m_out(out) {}

CLogicCtl::~CLogicCtl()
{
    Stop();
}

// The mutex keeps lines whole when several threads print at once. Flushing after each one lets a
// reader of a pipe or file follow the run as it happens.
void CLogicCtl::Print(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_outMutex);
    m_out << line << '\n';
    m_out.flush();
}

// Printing comes before storing, so the line of a message always stands above the "ok wait" that
// it satisfies. The new entry starts as not taken, and the lock is released before the waiting
// thread is woken.
void CLogicCtl::Record(const char *kind, const Inner_Msg &msg)
{
    Print(FormatLogicMsg(kind, msg));
    {
        std::lock_guard<std::mutex> lock(m_seenMutex);
        m_seen.push_back(Seen{kind, msg, false});
    }
    m_seenAdded.notify_all();
}

// The hub calls this with the pointer given to SetLogicCallback, which must be the CLogicCtl
// itself. The message is recorded first, as it arrived, and then passed to the dispatcher, whose
// result goes back to the hub.
int CLogicCtl::Tap(Inner_Msg &msg, void *user)
{
    auto *self = static_cast<CLogicCtl *>(user);
    self->Record(msg.kind == LOGIC_MSG_RESPONSE ? "answer" : msg.kind == LOGIC_MSG_NOTIFY ? "notify" : "request", msg);
    return CAppMsgDispatch::LogicCallBack(msg, self->m_dispatch.get());
}

void CLogicCtl::OnLogicMsgAck(Inner_Msg &, Inner_Msg &) {}

void CLogicCtl::OnLogicMsgNotify(Inner_Msg &msg)
{
    // A login broken: logged out and queued for relogin, as the program's
    // monitor handle does.
    if (msg.type == MSG_DEV_STATUS && msg.value != 0
        && CDataCenter::Instance()->GetDevStatus(msg.devId) != DEV_STATUS_ONLINE) {
        for (Inner_Msg &answer : CLoginDeviceMdl::BrokenLoginAnswer(msg.devId, msg.value)) {
            m_dispatch->SendLogicMsg(answer);
            Print(FormatLogicMsg("sent", answer));
        }
        return;
    }
    // Everything else already passed the tap; 4 comes from the alarm handle.
    if (msg.type != MSG_ALARM_LINK_VIDEO)
        return;
    Alarm_Link_Info link;
    // Here msg.channel is the key of a stored link record, and 0 means one was taken. Its device,
    // alarm type and channel then go into devId, param and value, where a wait can compare them;
    // msg.channel keeps the key. Without a record the message is recorded unchanged.
    if (CGlobalAppData::Instance()->PopAlarmLinkInfo(static_cast<uint32_t>(msg.channel), link) == 0) {
        msg.devId = link.devId;
        msg.param = link.alarmType;
        msg.value = link.channel;
    }
    Record("notify", msg);
}

void CLogicCtl::ShowWarning(const QString &text, const QString &title)
{
    Print("tips " + title.toStdString() + ": " + text.toStdString());
}

// Builds a temporary program tree and copies the plug-in folder to bin/SDK with its subfolders, so
// a file sub/x ends up as bin/SDK/sub/x. The tree lives as long as m_staged. False means a folder
// or a copy failed, or that there is no plug-in folder.
bool CLogicCtl::StageTree(QString &appDir)
{
    m_staged = std::make_unique<QTemporaryDir>();
    QDir root(m_staged->path());
    for (const char *folder : {"bin/SDK", "User", "Resources", "Language"})
        if (!m_staged->isValid() || !root.mkpath(QLatin1String(folder)))
            return false;
    appDir = root.filePath(QStringLiteral("bin"));
    // The default is read from AppDir before Start points AppDir at the staged tree; read
    // afterwards, it would name the copy's own folder.
    const QString sdk = m_options.sdkDir.isEmpty() ? CAppPaths::AppDir() + QStringLiteral("/SDK") : m_options.sdkDir;
    const QDir from(sdk);
    if (!from.exists()) {
        Print("error no plug-in folder " + sdk.toStdString());
        return false;
    }
    QDirIterator it(sdk, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = appDir + QStringLiteral("/SDK/") + from.relativeFilePath(file);
        // QFile::copy does not create folders, so the target's parent is made first.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
            Print("error cannot stage " + file.toStdString());
            return false;
        }
    }
    return true;
}

// Uses the tree given in the options, or a staged copy when there is none. On false, m_started
// stays unset and Stop does nothing, so a script must not be run.
bool CLogicCtl::Start()
{
    QString appDir;
    if (m_options.tree.isEmpty()) {
        if (!StageTree(appDir))
            return false;
    } else {
        appDir = QDir(m_options.tree).filePath(QStringLiteral("bin"));
    }
    CAppPaths::SetAppDir(appDir);
    CDataCenter *store = CDataCenter::Instance();
    if (!store->SetUser(m_options.user)) {
        Print("error not a user name: " + m_options.user.toStdString());
        return false;
    }
    // Only a given tree is read; a staged one has just been made, with an empty User folder.
    if (!m_options.tree.isEmpty())
        store->ReadAllXmlInfo();

    // Made before the bootstrap, which takes it by reference, and before the tap is installed, as
    // Tap passes each message on to it.
    m_dispatch = std::make_unique<CAppMsgDispatch>();
    m_dispatch->SetMonitorHandle(static_cast<IMonitorHandleReceiver *>(this));
    // Turns an alarm row into a notify message that a wait can match, with the alarm type in param
    // and the time in value. The direct connection runs this at once on the emitting thread, so
    // Record must stay usable from several threads. An id without a row is ignored.
    QObject::connect(m_dispatch.get(), &CAppMsgDispatch::sig_InsertAlarmInfo, m_dispatch.get(),
                     [this](long id) {
                         Prompt_Info *row = CGlobalAppData::Instance()->GetPromptInfo(static_cast<uint32_t>(id));
                         if (!row)
                             return;
                         Inner_Msg msg;
                         msg.type = MSG_PROMPT_INFO;
                         msg.kind = LOGIC_MSG_NOTIFY;
                         msg.devId = static_cast<int64_t>(row->lDeviceID);
                         msg.channel = row->nChannel;
                         msg.param = row->nAlarmType;
                         msg.value = row->tTime;
                         Record("notify", msg);
                     },
                     Qt::DirectConnection);
    CLogicBootstrap::Steps steps;
    // The steps go to the bootstrap before its Start, so the tap is installed at the moment the
    // hub is handed over.
    steps.hubCreated = [this](CLogicMdl *hub) { hub->SetLogicCallback(&CLogicCtl::Tap, this); };
    m_bootstrap = std::make_unique<CLogicBootstrap>(*m_dispatch, static_cast<ILogicTips *>(this), steps);
    m_bootstrap->Start();
    m_started = true;
    Print("ok started");
    return true;
}

void CLogicCtl::Stop()
{
    if (!m_started)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Stop, returns at
    // once.
    m_started = false;
    m_bootstrap.reset();
    // A thread the stop's bound left running ends before anything it may
    // read goes.
    CLogicBootstrap::EndLeftBehind();
    // What the logic queued for the application before it stopped is still
    // handled (a device file's save among it), here, the message thread
    // having ended with the logic.
    Inner_Msg queued;
    while (CGlobalAppData::Instance()->PopFronInnerMsg(queued) == 0)
        m_dispatch->DealWithOneMsg(queued);
    m_dispatch.reset();
    // The renderer's removals of the panes' windows run before the panes go.
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents does not carry out deleteLater, so those
    // deletions are sent explicitly here while the panes still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_panes.reset();
    CGlobalAppData::UnInstance();
    CDataCenter::UnInstance();
    CAppPaths::SetAppDir(QString());
    // The staged folder is deleted last, when the logic and the stores are gone and AppDir no
    // longer points into it.
    m_staged.reset();
    Print("ok stopped");
}

// Stops at the first line that does not give 0 and returns its result; the end of the script or
// "quit" gives 0. Blank lines count too, so the numbers in error lines match the script text.
int CLogicCtl::RunScript(std::istream &in)
{
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        LogicScriptLine line;
        std::string error;
        if (!ParseLogicScriptLine(text, line, error)) {
            Print("error line " + std::to_string(number) + ": " + error);
            return 2;
        }
        if (line.command.empty())
            continue;
        if (line.command == "quit")
            return 0;
        const int result = RunLine(line);
        // Only result 2 is reported here, because Fail has already printed the reason for a 1.
        if (result == 2)
            Print("error line " + std::to_string(number) + ": cannot run '" + text + "'");
        if (result != 0)
            return result;
    }
    return 0;
}

int CLogicCtl::RunLine(const LogicScriptLine &line)
{
    if (line.command == "device")
        return DoDevice(line);
    if (line.command == "send")
        return DoSend(line);
    if (line.command == "wait")
        return DoWait(line, false);
    if (line.command == "absent")
        return DoWait(line, true);
    if (line.command == "show")
        return DoShow(line);
    if (line.command == "play")
        return DoPlay(line);
    if (line.command == "sleep") {
        int64_t ms = 0;
        if (line.words.size() != 1 || !ParseLogicScriptInt(line.words[0], ms) || ms < 0 || ms > kMaxWaitMs)
            return 2;
        // The panes take their pictures on this thread: an event loop that
        // waits for them (or the time) rather than asking again and again.
        QEventLoop loop;
        // A precise timer is asked for because Qt's default coarse one may be off by about 5
        // percent. With 0 ms the timer still fires inside the loop, so exec returns after handling
        // what is due.
        QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        return 0;
    }
    if (line.command == "shot")
        return DoShot(line);
    return 2;
}

int CLogicCtl::DoDevice(const LogicScriptLine &line)
{
    _DEVICE_INFO info;
    // A missing key gives the fallback and counts as success; a key whose value is no number gives
    // false and makes the whole line invalid. Nothing is stored until all numbers have been
    // parsed.
    const auto number = [&](const char *key, int64_t fallback, int64_t &out) {
        auto found = line.fields.find(key);
        if (found == line.fields.end()) {
            out = fallback;
            return true;
        }
        return ParseLogicScriptInt(found->second, out);
    };
    const auto text = [&](const char *key) {
        auto found = line.fields.find(key);
        return found == line.fields.end() ? QByteArray() : QByteArray::fromStdString(found->second);
    };
    int64_t id = 0, port = 0, fac = 0, login = 0, type = 0, channels = 0, alarmIn = 0;
    if (!number("id", 0, id) || id <= 0 || !number("port", 0, port) || !number("fac", 0, fac)
        || !number("login", 0, login) || !number("type", 0, type) || !number("channels", 0, channels)
        || !number("alarmin", 0, alarmIn))
        return 2;
    info.id = id;
    info.port = port;
    info.vendor = static_cast<int32_t>(fac);
    info.loginType = static_cast<int32_t>(login);
    info.devType = static_cast<int32_t>(type);
    info.channelCount = static_cast<int32_t>(channels);
    info.alarmInputs = static_cast<int32_t>(alarmIn);
    FixedText::Copy(info.address, text("addr"));
    // "admin" stands in only when the line has no user field.
    FixedText::Copy(info.userName, line.fields.count("user") ? text("user") : QByteArray("admin"));
    FixedText::Copy(info.password, text("password"));
    FixedText::Copy(info.name, text("name"));
    // A refused device is a failed step (1), not a malformed line (2), so the script ends with a
    // "fail" line.
    if (!CDataCenter::Instance()->StoreLoadedDevice(info))
        return Fail("device id=" + std::to_string(id) + " already stored");
    Print("device id=" + std::to_string(id));
    return 0;
}

int CLogicCtl::DoPlay(const LogicScriptLine &line)
{
    Time_Play_Info info;
    int64_t id = 0, dev = 0, channel = 0, from = 0, to = 0, window = -1;
    // Unlike in DoDevice, a missing optional key leaves out at its initial value: channel 0 and
    // window -1. The required keys id, dev, from and to make the line invalid when absent.
    const auto number = [&](const char *key, bool required, int64_t &out) {
        auto found = line.fields.find(key);
        if (found == line.fields.end())
            return !required;
        return ParseLogicScriptInt(found->second, out);
    };
    if (!number("id", true, id) || id <= 0 || id > UINT32_MAX || !number("dev", true, dev)
        || !number("channel", false, channel) || channel < 0 || channel > 255 || !number("from", true, from)
        || !number("to", true, to) || !number("window", false, window) || window < -1 || window > 3)
        return 2;
    info.playId = static_cast<uint32_t>(id);
    info.devId = dev;
    info.channel = static_cast<uint32_t>(channel);
    // The position starts at the beginning of the range.
    info.begin = info.position = from;
    info.end = to;
    info.window = static_cast<int32_t>(window);
    CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
    Print("play id=" + std::to_string(id));
    return 0;
}

// Builds the whole message before sending it, so a bad field anywhere on the line returns 2 with
// nothing sent.
int CLogicCtl::DoSend(const LogicScriptLine &line)
{
    int32_t type = 0;
    if (line.words.size() != 1 || !TypeOf(line.words[0], type))
        return 2;
    Inner_Msg msg;
    msg.type = type;
    const LogicMsgTypeInfo *info = FindLogicMsgType(type);
    // Without a kind field, a type the table marks as a request goes out as one; other types,
    // including codes not in the table, go out as notify.
    msg.kind = info && (info->kinds & KIND_MASK_REQUEST) ? LOGIC_MSG_REQUEST : LOGIC_MSG_NOTIFY;
    for (const auto &entry : line.fields) {
        if (entry.first == "kind") {
            if (entry.second == "request")
                msg.kind = LOGIC_MSG_REQUEST;
            else if (entry.second == "notify")
                msg.kind = LOGIC_MSG_NOTIFY;
            else
                return 2;
        } else if (entry.first == "text") {
            FixedText::Copy(msg.text, entry.second.c_str());
        } else if (entry.first == "pane") {
            int64_t n = -1;
            if (!ParseLogicScriptInt(entry.second, n) || !PaneSurface(n))
                return 2;
            msg.handle = PaneSurface(n).Handle();
        } else {
            const Field *field = FindField(entry.first);
            int64_t value = 0;
            // seq can be printed, awaited and read through @, but a script may not set it.
            if (!field || entry.first == "seq")
                return 2;
            if (!entry.second.empty() && entry.second[0] == '@') {
                // A field of the message the last wait matched.
                const Field *from = FindField(entry.second.substr(1));
                // DoWait writes m_lastWaited under the same mutex. The two names may differ:
                // value=@result puts the result of the last matched message into value. Before the
                // first successful wait there is nothing to copy, and the line is invalid.
                std::lock_guard<std::mutex> lock(m_seenMutex);
                if (!from || !m_hasLastWaited)
                    return 2;
                value = Get(m_lastWaited, *from);
            } else if (!ParseLogicScriptInt(entry.second, value)) {
                return 2;
            }
            Set(msg, *field, value);
        }
    }
    m_dispatch->SendLogicMsg(msg);
    Print(FormatLogicMsg("sent", msg));
    return 0;
}

// Valid panes are 0 to 63; other numbers give an empty token, which callers test with the !
// operator before using it. As this may create widgets, it has to run on the GUI thread.
WindowToken CLogicCtl::PaneSurface(int64_t n)
{
    if (n < 0 || n >= 64)
        return WindowToken();
    // Made at the first use, so that scripts without panes make no widgets.
    if (!m_panes) {
        m_panes = std::make_unique<CViewPane>(nullptr, WND_TYPE_LIVE, 64);
        m_panes->SetShowWndNo(4);
        m_panes->resize(1408, 1152);
        m_panes->show();
    }
    // The logic knows a pane's label by its token only.
    return WindowTokens::Register(m_panes->GetHWND(static_cast<int>(n)));
}

// The PaneSurface call in the check also creates the panes if needed, so m_panes can be used below
// it. Pending events are handled before the grab so that the picture shows what was already queued
// for painting.
int CLogicCtl::DoShot(const LogicScriptLine &line)
{
    int64_t n = -1;
    const auto pane = line.fields.find("pane");
    const auto file = line.fields.find("file");
    if (pane == line.fields.end() || file == line.fields.end() || !ParseLogicScriptInt(pane->second, n)
        || !PaneSurface(n) || !line.words.empty())
        return 2;
    QCoreApplication::processEvents();
    const QImage shot = m_panes->GetHWND(static_cast<int>(n))->grab().toImage();
    const QString path = QString::fromStdString(file->second);
    // The format is fixed to PNG, whatever ending the file name has.
    if (!shot.save(path, "PNG"))
        return Fail("shot pane=" + pane->second + " file=" + file->second + " not written");
    Print("shot pane=" + pane->second + " file=" + file->second + " size=" + std::to_string(shot.width()) + "x"
          + std::to_string(shot.height()));
    return 0;
}

// Serves both wait and absent: they share parsing and matching and differ in the default time, the
// name of the time field and the meaning of a match.
int CLogicCtl::DoWait(const LogicScriptLine &line, bool absent)
{
    int32_t type = 0;
    if (line.words.size() != 2 || !TypeOf(line.words[1], type))
        return 2;
    const std::string kind = line.words[0];
    if (kind != "answer" && kind != "notify" && kind != "any")
        return 2;
    int64_t ms = absent ? kDefaultAbsentMs : m_options.waitMs;
    std::vector<std::pair<const Field *, int64_t>> want;
    for (const auto &entry : line.fields) {
        int64_t value = 0;
        if (!ParseLogicScriptInt(entry.second, value))
            return 2;
        // The time field is not compared with the message. Using the other command's word, such as
        // timeout on an absent line, ends in FindField finding nothing and gives 2.
        if (entry.first == (absent ? "for" : "timeout")) {
            if (value < 0 || value > kMaxWaitMs)
                return 2;
            ms = value;
            continue;
        }
        const Field *field = FindField(entry.first);
        if (!field)
            return 2;
        want.emplace_back(field, value);
    }
    // A message satisfies one wait only, so two identical waits need two messages. Requests are
    // stored with their own kind and can be matched only with "any".
    const auto matches = [&](const Seen &seen) {
        if (seen.taken || seen.msg.type != type || (kind != "any" && seen.kind != kind))
            return false;
        return std::all_of(want.begin(), want.end(), [&](const auto &w) { return Get(seen.msg, *w.first) == w.second; });
    };
    std::string awaited = kind + " " + line.words[1];
    for (const auto &entry : line.fields)
        awaited += " " + entry.first + "=" + entry.second;

    std::unique_lock<std::mutex> lock(m_seenMutex);
    // Points into m_seen, which Record may grow from another thread, so it is followed only while
    // the lock is held. After unlocking, the absent branch merely tests it for null.
    Seen *found = nullptr;
    // The condition is checked before sleeping, so a message that came before this line also
    // counts if no wait has taken it. It is checked again at each wake-up and once more when the
    // time is up.
    m_seenAdded.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        for (Seen &seen : m_seen)
            if (matches(seen)) {
                found = &seen;
                return true;
            }
        return false;
    });
    // Success means the full time passed without a match; a match ends the watch early and fails.
    // The match is not marked as taken, and m_lastWaited keeps its earlier message.
    if (absent) {
        lock.unlock();
        if (found)
            return Fail("absent " + awaited);
        Print("ok absent " + awaited);
        return 0;
    }
    if (!found) {
        lock.unlock();
        return Fail("wait " + awaited);
    }
    found->taken = true;
    // Copied, not referenced, so that later @ fields do not depend on how m_seen changes.
    m_lastWaited = found->msg;
    m_hasLastWaited = true;
    lock.unlock();
    Print("ok wait " + awaited);
    return 0;
}

// Returns 1 so that a caller can report and leave in one statement.
int CLogicCtl::Fail(const std::string &what)
{
    Print("fail " + what);
    return 1;
}

int CLogicCtl::DoShow(const LogicScriptLine &line)
{
    auto found = line.fields.find("dev");
    int64_t devId = 0;
    if (found == line.fields.end() || !ParseLogicScriptInt(found->second, devId))
        return 2;
    CDataCenter *store = CDataCenter::Instance();
    CDeviceRef device(store->GetDevcInfo(devId));
    if (!device)
        return Fail("show dev=" + std::to_string(devId) + ": no such device");
    std::ostringstream out;
    out << "show dev=" << devId << " status=" << store->GetDevStatus(devId) << " handle=" << device->loginHandle
        << " channels=" << device->channelCount << " alarmin=" << device->alarmInputs
        << " alarmout=" << device->alarmOutputs << " digital=" << device->digitalChannels
        << " type=" << device->devType << " names=";
    // The smaller of the device's count and the name limit bounds the loop; with a count of 0 the
    // names part stays empty.
    const int named = std::min(device->channelCount, RQ_CHANNELNAME_MAX);
    for (int i = 0; i < named; ++i)
        out << (i ? "," : "") << store->GetDevChannelName(static_cast<uint64_t>(devId), i).toStdString();
    out << " talk=";
    RQ_TALKFORMAT_LIST formats{};
    if (store->GetDevAccTalkFormat(static_cast<uint64_t>(devId), formats) == 0) {
        // The count is forced into the bounds of the formats array before it is used as an index
        // limit. Each entry prints as coding/bits/rate, with commas between entries; when the
        // lookup does not return 0, nothing follows "talk=".
        const int count = std::clamp(formats.count, 0, RQ_TALKFORMAT_MAX);
        for (int i = 0; i < count; ++i)
            out << (i ? "," : "") << formats.formats[i].codingType << '/' << formats.formats[i].bitsPerSample << '/'
                << formats.formats[i].sampleRate;
    }
    Print(out.str());
    return 0;
}
