/*
 * Searches the device's log by type and time range and shows the result a page at a time. A search
 * writes the query, a paging click reuses it, and both set m_direction and empty the table before
 * they request a page. SetParamToWnd then lists the entries and, depending on m_direction, updates
 * the page counter and the start position. That position lives inside the query buffer, so it
 * carries over from one click to the next. Each entry's detail goes through translate, which picks
 * a rule by the type name.
 */
#include "SysInfoLog.h"

#include "ui_SysInfoLog.h"

#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "PictureButton.h"

#include <QComboBox>
#include <QDateTime>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace wdconf {
namespace {

// A log time: year, month, day, reserved, hour, minute, second, reserved.
void LogWriteTime(unsigned char *at, const QDate &date, const QTime &time)
{
    // Eight 32-bit words make 32 bytes, which is why the two times in the query start at offsets 8
    // and 40.
    const std::int32_t words[8] = {date.year(), date.month(), date.day(), 0,
                                   time.hour(), time.minute(), time.second(), 0};
    std::memcpy(at, words, sizeof words);
}

// The first name, in order, that agrees with the detail over the shorter of
// the two lengths; -1 when none does.
int LogMatchName(const QByteArray &detail, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name(names[i]);
        // Comparing over the shorter length lets a detail with a suffix match, as MotionDetect3
        // matches MotionDetect, and also a detail that is cut short. An empty detail compares zero
        // bytes and so matches the first name.
        const int n = std::min(name.size(), detail.size());
        if (std::memcmp(name.constData(), detail.constData(), static_cast<size_t>(n)) == 0)
            return i;
    }
    return -1;
}

// Each spelling is used twice, matched byte for byte against the detail and appended to the
// translation key, so it cannot be altered on its own. The order matters too: the first
// kLogEventsWithChannel names are the ones shown with a channel.
const char *const kLogEventNames[] = {"LocalAlarm",  "AlarmNet",       "AlarmManual",     "MotionDetect",
                                      "LossDetect",  "BlindDetect",    "VideoSplit",      "StorageFailure",
                                      "StorageLowSpace", "NetAbort",   "NetIPConflicit"};
constexpr int kLogEventsWithChannel = 6;
const char *const kLogAccessNames[] = {"Backup", "PlayBack", "Download"};
const char *const kLogRecordNames[] = {"Manual", "Timing", "Close"};

// The position in this list is the type number slot_btnSearch puts into the query, so reordering
// or inserting entries changes what the device is asked for.
const char *const kLogTypeKeys[] = {
    QT_TR_NOOP("LogInfo.All"),          QT_TR_NOOP("LogInfo.SystemManager"),   QT_TR_NOOP("LogInfo.ConfigOperation"),
    QT_TR_NOOP("LogInfo.StorageManager"), QT_TR_NOOP("LogInfo.AlarmEvent"),    QT_TR_NOOP("LogInfo.RecordOperation"),
    QT_TR_NOOP("LogInfo.UserManager"),  QT_TR_NOOP("LogInfo.FileAccess")};

} // namespace

CSysInfoLog::CSysInfoLog(QWidget *parent) : CConfigureBase(parent), m_ui(std::make_unique<Ui_CSysInfoLog>())
{
    ConfSetUpForm(*m_ui, this);
}

CSysInfoLog::CSysInfoLog(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CSysInfoLog>())
{
    m_nCmd = code;
    ConfSetUpForm(*m_ui, this);
    InitUi();
    m_page.assign(kLogPageBytes, 0);
    m_pParam = m_page.data();
    m_pInput = m_query;
    connect(m_ui->m_btnSearch, &QToolButton::clicked, this, &CSysInfoLog::slot_btnSearch);
    connect(m_ui->m_btnPrePage, &QToolButton::clicked, this, &CSysInfoLog::slot_btnPrepage);
    connect(m_ui->m_btnNextPage, &QToolButton::clicked, this, &CSysInfoLog::slot_btnNextpage);
    connect(m_ui->m_btnRemove, &QToolButton::clicked, this, &CSysInfoLog::slot_btnRemove);
}

CSysInfoLog::~CSysInfoLog() = default;

void CSysInfoLog::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.SystemLog"));
    verticalLayout->addWidget(m_ui->CSysInfoLog);
    QTableWidget *table = m_ui->m_listResult;
    table->setColumnCount(3);
    table->setColumnWidth(0, 50);
    table->setColumnWidth(1, 100);
    table->setColumnWidth(2, 375);
    table->setHorizontalHeaderLabels(
        {ConfTr("InfoLog.No"), ConfTr("InfoLog.LogTime"), ConfTr("InfoLog.LogInfo")});
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QDate today = QDate::currentDate();
    m_ui->m_dtBegin->setDate(today);
    m_ui->m_dtEnd->setDate(today);
    m_ui->m_tmBegTime->setTime(QTime(0, 0, 0));
    m_ui->m_tmEndTime->setTime(QTime(23, 59, 59));
    m_ui->m_cmbType->clear();
    for (const char *key : kLogTypeKeys)
        m_ui->m_cmbType->addItem(ConfTr(key));
    m_ui->m_cmbType->setCurrentIndex(0);
    m_ui->m_lbType->setText(ConfTr("LogInfo.LogType"));
    m_ui->m_lbBegtime->setText(ConfTr("LogInfo.StartTime"));
    m_ui->m_lbEndTime->setText(ConfTr("LogInfo.EndTime"));
    m_ui->m_btnSearch->setText(ConfTr("LogInfo.Search"));
    m_ui->m_btnPrePage->setText(ConfTr("LogInfo.PrePage"));
    m_ui->m_btnNextPage->setText(ConfTr("LogInfo.NextPage"));
    m_ui->m_btnRemove->setText(ConfTr("LogInfo.RemoveAll"));
    CGlobalConfData *skin = CGlobalConfData::Instance();
    for (CPictureButton *button : {m_ui->m_btnSearch, m_ui->m_btnPrePage, m_ui->m_btnNextPage})
        skin->SetBtnPicState(button, QStringLiteral("Login_Operate_Btn"), QStringLiteral("PicSetting.Conf"));
    m_ui->CSysInfoLog->setStyleSheet(CGlobalConfData::ButtonPicturesSheet(
        {QStringLiteral("QToolButton#m_btnSearch"), QStringLiteral("QToolButton#m_btnPrePage"),
         QStringLiteral("QToolButton#m_btnNextPage")},
        true));
}

void CSysInfoLog::showEvent(QShowEvent *event)
{
    CConfigureBase::showEvent(event);
    emit sig_ActiveRightWnd(this);
}

int CSysInfoLog::StartPosition() const
{
    // Bytes 4 to 7 of the query hold the log position sent with the next request; SetParamToWnd
    // moves it after a page arrives.
    return ConfLoad<std::int32_t>(m_query + 4);
}

void CSysInfoLog::SetStartPosition(int position)
{
    ConfStore<std::int32_t>(m_query + 4, position);
}

void CSysInfoLog::ClearTable()
{
    if (m_ui->m_listResult->rowCount() > 0) {
        m_ui->m_listResult->clearContents();
        m_ui->m_listResult->setRowCount(0);
    }
}

void CSysInfoLog::slot_btnSearch()
{
    // A begin time equal to the end time is allowed; a later one is refused before the query or
    // the table is touched.
    if (QDateTime(m_ui->m_dtBegin->date(), m_ui->m_tmBegTime->time()) >
        QDateTime(m_ui->m_dtEnd->date(), m_ui->m_tmEndTime->time())) {
        ConfNotice(QT_TR_NOOP("Config.tip.The begin time should smaller than the end time"));
        return;
    }
    std::memset(m_query, 0, sizeof m_query);
    ConfStore<std::int32_t>(m_query, m_ui->m_cmbType->currentIndex());
    SetStartPosition(0);
    LogWriteTime(m_query + 8, m_ui->m_dtBegin->date(), m_ui->m_tmBegTime->time());
    LogWriteTime(m_query + 40, m_ui->m_dtEnd->date(), m_ui->m_tmEndTime->time());
    // Both buttons stay off until a reply: a full page enables Next in SetParamToWnd, and Previous
    // comes on only when the operator moves forward.
    m_ui->m_btnPrePage->setEnabled(false);
    m_ui->m_btnNextPage->setEnabled(false);
    ClearTable();
    m_direction = 0;
    slot_GetDevConfig();
}

void CSysInfoLog::slot_btnNextpage()
{
    // The start position needs no change here, because SetParamToWnd already took it from the last
    // entry of the page shown.
    m_direction = 2;
    m_ui->m_btnPrePage->setEnabled(true);
    ClearTable();
    slot_GetDevConfig();
}

void CSysInfoLog::slot_btnPrepage()
{
    m_direction = 1;
    // From page 1 the page before is the first, which starts at 0. Further on the start is worked
    // out from the stored position: 383 with a last count of 128 gives 383 - 126 - 128 = 129. A
    // result of 0 or less is held at 0 and turns Previous off.
    int position = m_pageCounter == 1 ? 0 : StartPosition() - 126 - m_lastPageCount;
    m_ui->m_btnNextPage->setEnabled(true);
    if (position <= 0) {
        position = 0;
        m_ui->m_btnPrePage->setEnabled(false);
    }
    SetStartPosition(position);
    ClearTable();
    slot_GetDevConfig();
}

void CSysInfoLog::slot_btnRemove()
{
    if (!ConfAsk(QT_TR_NOOP("LogInfo.SureToClear")))
        return;
    slot_SetDevConfig();
    if (LastResult() == 0) {
        ClearTable();
        ConfNotice(QT_TR_NOOP("LogInfo.ClearSuccess"));
    }
}

void CSysInfoLog::slot_SetDevConfig()
{
    // Clearing the log sends no record of the device's.
    m_nLastResult = 0;
    const int result = SendCommand(m_nCmd, m_page.data());
    ConfNotice(result < 0 ? FailureKey(result, QT_TR_NOOP("Error.SetConfigFail"))
                          : QT_TR_NOOP("Error.SaveSuccess"));
    m_nLastResult = result;
}

bool CSysInfoLog::SetParamToWnd()
{
    // The device's count, held to the page's 128 entries.
    const int count = std::clamp(ConfLoad<std::int32_t>(m_page.data()), 0, kLogPageEntries);
    QTableWidget *table = m_ui->m_listResult;
    const unsigned char *entries = m_page.data() + 4;
    for (int i = 0; i < count; ++i) {
        const unsigned char *entry = entries + i * kLogEntryBytes;
        const QByteArray type = ConfFieldBytes(entry + kLogTypeName, kLogTypeNameBytes);
        const QByteArray detail = ConfFieldBytes(entry + kLogDetail, kLogDetailBytes);
        // The fourth word, at offset 12, is reserved as in LogWriteTime, so the hour is read at
        // 16.
        const unsigned char *time = entry + kLogTime;
        char when[64];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", ConfLoad<std::int32_t>(time),
                      ConfLoad<std::int32_t>(time + 4), ConfLoad<std::int32_t>(time + 8),
                      ConfLoad<std::int32_t>(time + 16), ConfLoad<std::int32_t>(time + 20),
                      ConfLoad<std::int32_t>(time + 24));
        QString text = ConfTr(QStringLiteral("LogType.") + QString::fromUtf8(type));
        const QString readable = translate(type.constData(), detail.constData());
        if (!readable.isEmpty())
            text += QStringLiteral("[%1]").arg(readable);
        // Inserting from row 0 relies on the slots having emptied the table; old rows would
        // otherwise be pushed down below the new ones. The shown number restarts at 1 on each
        // page.
        table->insertRow(i);
        table->setItem(i, 0, new QTableWidgetItem(QStringLiteral("%1").arg(i + 1)));
        table->setItem(i, 1, new QTableWidgetItem(QString::fromLatin1(when)));
        table->setItem(i, 2, new QTableWidgetItem(text));
    }
    // A page of fewer than 128 entries is taken as the end of the log. A full one moves the start
    // position to that of its last entry, index 127, for slot_btnNextpage; a log that ends exactly
    // there still enables Next.
    const auto forward = [&] {
        if (count < kLogPageEntries) {
            m_ui->m_btnNextPage->setEnabled(false);
        } else {
            m_ui->m_btnNextPage->setEnabled(true);
            SetStartPosition(
                ConfLoad<std::int32_t>(entries + (kLogPageEntries - 1) * kLogEntryBytes + kLogPosition));
        }
    };
    // m_pageCounter is the zero-based number of the page shown: 0 after a search, one up for a
    // page forward, one down for a page back. slot_btnPrepage works from it and from
    // m_lastPageCount.
    switch (m_direction) {
    case 0:
        m_pageCounter = 0;
        forward();
        break;
    case 2:
        m_lastPageCount = count;
        ++m_pageCounter;
        forward();
        break;
    case 1:
        --m_pageCounter;
        m_lastPageCount = kLogPageEntries;
        // Next carries on from the last entry of the page just fetched, so its position is stored
        // here; an empty page has no last entry and stores 0. The Next button was already enabled
        // by slot_btnPrepage.
        SetStartPosition(
            count > 0 ? ConfLoad<std::int32_t>(entries + (count - 1) * kLogEntryBytes + kLogPosition) : 0);
        break;
    default:
        break;
    }
    return true;
}

// Compares the type name exactly and rewrites the detail by that type's rule. A type without a
// rule, or a detail that fails a rule's check, comes back as it was. An empty result makes
// SetParamToWnd show the type alone, without brackets.
QString CSysInfoLog::translate(char const *typeName, char const *detailText)
{
    if (!typeName || !detailText)
        return QString();
    const QByteArray type(typeName);
    const QByteArray detail(detailText);
    const QString unchanged = QString::fromUtf8(detail);
    // The two halves are meaningful only when there is a comma. With none, indexOf gives -1 and
    // the rules that use them return the detail unchanged first.
    const int comma = detail.indexOf(',');
    const QString beforeComma = QString::fromUtf8(detail.left(comma));
    const QString afterComma = QString::fromUtf8(detail.mid(comma + 1));

    if (type == "ShutDown") {
        const int bracket = detail.indexOf('[');
        if (bracket < 0)
            return unchanged;
        // A detail such as 10:00[Normal] gives an empty text, while 10:00[Abnormal] gives 10:00
        // followed by a comma and the translated word in parentheses.
        if (!detail.contains("Abnormal"))
            return QString();
        return QString::fromUtf8(detail.left(bracket)) +
            QStringLiteral(",(%1)").arg(ConfTr("InfoLog.Abnormal"));
    }
    if (type == "SaveConfig")
        return ConfTr(QStringLiteral("InfoLog.") + unchanged);
    if (type == "FileAccessError") {
        static const char *const keys[] = {QT_TR_NOOP("InfoLog.ReadFileFailed"),
                                           QT_TR_NOOP("InfoLog.WriteFileFailed"),
                                           QT_TR_NOOP("InfoLog.DeleteFileFailed")};
        // The first byte selects the message, and two bytes are dropped before the rest is shown:
        // W:a.dat gives the write-failure text with [a.dat].
        const int which = detail.startsWith('R') ? 0 : detail.startsWith('W') ? 1 : detail.startsWith('D') ? 2 : -1;
        if (which < 0)
            return unchanged;
        return QStringLiteral("%1[%2]").arg(ConfTr(keys[which]), QString::fromUtf8(detail.mid(2)));
    }
    if (type == "SetDriverType") {
        if (comma < 0)
            return unchanged;
        return QStringLiteral("%1%2").arg(ConfTr(QStringLiteral("InfoLog.") + afterComma),
                                          QString::fromUtf8(detail.left(std::min(comma, 63))));
    }
    if (type == "EventStart" || type == "EventStop" || type == "EventLatch") {
        const int which = LogMatchName(detail, kLogEventNames, static_cast<int>(std::size(kLogEventNames)));
        if (which < 0)
            return unchanged;
        const QByteArray name(kLogEventNames[which]);
        const QString named = ConfTr(QStringLiteral("InfoLog.") + QLatin1String(name));
        if (which >= kLogEventsWithChannel)
            return named;
        // MotionDetect3 leaves 3, which goes between the event's name and the word for channel. A
        // detail no longer than the name leaves nothing.
        const QString rest = detail.size() > name.size() ? QString::fromUtf8(detail.mid(name.size())) : QString();
        return QStringLiteral("%1%2 %3").arg(named, rest, ConfTr("InfoLog.Channel"));
    }
    if (type == "LogIn" || type == "LogOut") {
        if (comma < 0)
            return unchanged;
        // This form of arg fills all the places in one pass, so a percent sign and digit inside a
        // user name is not taken for a placeholder.
        return QStringLiteral("%1:%2 %3:%4")
            .arg(ConfTr("InfoLog.User"), beforeComma,
                 ConfTr(type == "LogIn" ? "InfoLog.LoginInType" : "InfoLog.LoginOutType"),
                 ConfTr(QStringLiteral("Manager-UserLoginType.") + afterComma));
    }
    if (type == "FileSearch") {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, channel = 0;
        char letter = 0;
        // All eight fields must be read, so a detail without the final letter is returned
        // unchanged. The blank before %c skips spaces, so that the letter itself is read.
        if (std::sscanf(detail.constData(), "%d-%d-%d %d:%d:%d, %d, %c", &year, &month, &day, &hour, &minute, &second,
                        &channel, &letter) != 8)
            return unchanged;
        const char *key = nullptr;
        switch (letter) {
        case '*':
        case '?':
            key = QT_TR_NOOP("InfoLog.SearchAll");
            break;
        case 'A':
            key = QT_TR_NOOP("InfoLog.SearchAlarm");
            break;
        case 'M':
            key = QT_TR_NOOP("InfoLog.SearchDetect");
            break;
        case 'H':
            key = QT_TR_NOOP("InfoLog.SearchHand");
            break;
        default:
            return unchanged;
        }
        return QStringLiteral("%1 [%2%3%4:%5%6%7 %8%9]")
            .arg(ConfTr(key))
            .arg(year)
            .arg(month)
            .arg(day)
            .arg(hour)
            .arg(minute)
            .arg(second)
            .arg(ConfTr("Channel"))
            .arg(channel);
    }
    if (type == "FileAccess" || type == "Record") {
        const bool access = type == "FileAccess";
        // Without a comma there is no name to look up. Download,a.dat gives the translated name
        // with [a.dat], while Manual,3 gives the name with 3 directly behind it.
        const int which = comma < 0 ? -1
                          : access  ? LogMatchName(detail, kLogAccessNames, static_cast<int>(std::size(kLogAccessNames)))
                                    : LogMatchName(detail, kLogRecordNames, static_cast<int>(std::size(kLogRecordNames)));
        if (which < 0)
            return unchanged;
        const QString named = ConfTr(QStringLiteral("InfoLog.") +
                                     QLatin1String(access ? kLogAccessNames[which] : kLogRecordNames[which]));
        return access ? QStringLiteral("%1[%2]").arg(named, afterComma) : QStringLiteral("%1%2").arg(named, afterComma);
    }
    if (type == "Update")
        return QStringLiteral("%1%2").arg(ConfTr("InfoLog.UpdateFailed"), unchanged);
    return unchanged;
}

} // namespace wdconf
