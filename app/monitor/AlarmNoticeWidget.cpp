/*
 * Keeps the alarms and system lines received while the program runs, shows them by tab, and
 * searches the log database on the last tab. A notice arrives as an id; its entry is copied from
 * the prompt registry, shown if its tab is open, and appended to one of two lists. The lists hold
 * entries as they were made, so whether one is handled is asked of the registry, with more than
 * the id compared. A list that reaches its threshold starts a worker thread that trims it. Each
 * list therefore has a mutex, while the widgets belong to the GUI thread.
 */
#include "AlarmNoticeWidget.h"

#include "AppClock.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "controls/TipsDlg.h"
#include "ui_AlarmNoticeWidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <QTableWidget>
#include <QToolButton>
#include <vector>

namespace {

// Role of the entry id in column 0; the entry's time, device, channel and
// type follow in the next roles, so a row can tell its entry from a newer one
// under the same id.
constexpr int kPanelRowIdRole = Qt::UserRole + 1;
constexpr int kPanelRowTimeRole = Qt::UserRole + 2;
constexpr int kPanelRowDeviceRole = Qt::UserRole + 3;
constexpr int kPanelRowChannelRole = Qt::UserRole + 4;
constexpr int kPanelRowTypeRole = Qt::UserRole + 5;

// The position in the table is the alarm type code. The search bar's type list and
// GetAlarmTypeString rely on it, so a key put in the middle would rename the types after it. The
// keys are only marked here and translated when used.
constexpr int kPanelAlarmTypeCodes = 8;
const char *const kPanelAlarmTypeKeys[kPanelAlarmTypeCodes] = {
    QT_TR_NOOP("Alarm.AlarmSensor"), QT_TR_NOOP("Alarm.Motion"),   QT_TR_NOOP("Alarm.Shelter"),
    QT_TR_NOOP("Alarm.Lost"),        QT_TR_NOOP("Alarm.DiskFul"),  QT_TR_NOOP("Alarm.DiskError"),
    QT_TR_NOOP("Alarm.SoundDetect"), QT_TR_NOOP("Alarm.Disconnect"),
};

// Types whose alarm has no channel: disk full, disk error, disconnected.
bool PanelTypeHasNoChannel(int type)
{
    return type == 4 || type == 5 || type == 7;
}

// -1 the entry is no longer registered as made; else its handled flag.
int PanelEntryState(const Prompt_Info &made)
{
    Prompt_Info now;
    if (!CGlobalAppData::Instance()->CopyPromptInfo(made.nInfoID, now))
        return -1;
    // An id can be given out again. If a row was made for id 7 at time 100 and the registry now
    // holds id 7 at time 250, the row's entry is gone and the result is -1.
    if (now.tTime != made.tTime || now.lDeviceID != made.lDeviceID || now.nChannel != made.nChannel
        || now.nAlarmType != made.nAlarmType)
        return -1;
    return now.bDealed == 1 ? 1 : 0;
}

// The entry a row was made for, from the roles of its time item.
Prompt_Info PanelRowEntry(const QTableWidgetItem &timeItem)
{
    // Only the five fields that identify an entry are filled. The handled flag is not among them
    // and must be asked of the registry.
    Prompt_Info made;
    made.nInfoID = static_cast<quint32>(timeItem.data(kPanelRowIdRole).toLongLong());
    made.tTime = timeItem.data(kPanelRowTimeRole).toLongLong();
    made.lDeviceID = timeItem.data(kPanelRowDeviceRole).toULongLong();
    made.nChannel = static_cast<quint8>(timeItem.data(kPanelRowChannelRole).toInt());
    made.nAlarmType = static_cast<quint8>(timeItem.data(kPanelRowTypeRole).toInt());
    return made;
}

// Local time without a date, for the live tabs. Search results can span days and use
// PanelFullTime.
QString PanelTimeOfDay(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("hh:mm:ss"));
}

QString PanelFullTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Hands back up to `count` entries of a list, handled (or stale) ones first,
// oldest first, then the oldest of the rest. Entry reads the list's record.
template <class List, class Entry>
void TrimPanelList(List &list, int count, Entry entry)
{
    // The caller holds the list's mutex. With count 3 and the entries A open, B handled, C open, D
    // stale, the first loop drops B and D, the second drops A, and C stays.
    int gone = 0;
    for (auto it = list.begin(); it != list.end() && gone < count;) {
        const Prompt_Info &made = entry(*it);
        if (PanelEntryState(made) != 0) {
            // Before the list's own erase, because made refers into the element that is about to
            // go.
            CGlobalAppData::Instance()->ErasePromptInfo(made);
            it = list.erase(it);
            ++gone;
        } else {
            ++it;
        }
    }
    // Only open entries are left now. New ones are appended, so the front is the oldest.
    while (gone < count && !list.isEmpty()) {
        CGlobalAppData::Instance()->ErasePromptInfo(entry(list.front()));
        list.pop_front();
        ++gone;
    }
}

} // namespace

CAlarmNoticeWidget::CAlarmNoticeWidget(QWidget *parent) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_CAlarmNoticeWidget>())
{
    // The generated form fills a plain widget, which then goes into the title dialog's body, below
    // its own title bar.
    auto *body = new QWidget;
    m_ui->setupUi(body);
    bodyLayout()->addWidget(body);
    setObjectName(QStringLiteral("CAlarmNoticeWidget"));

    resize(660, 350);
    const QString title = Tr("Alarm.Show Information");
    setWindowTitle(title);
    setTitle(title);

    QTableWidget *table = m_ui->m_tableAlarm;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnCount(2);
    table->setRowCount(0);
    table->setColumnWidth(0, 150);
    table->setHorizontalHeaderLabels({Tr("Alarm.Alarm time"), Tr("Alarm.Event Description")});

    // The place in this array becomes the button's id, the value of m_curTab and the tab number in
    // TabLists and updateTable: 4 is the system lines, 5 the search. The array of keys below must
    // keep the same order.
    QToolButton *tabs[] = {m_ui->m_btnDyDetect, m_ui->m_btnOutAlarm, m_ui->m_btnvideoLose,
                           m_ui->m_btnOtherAlarm, m_ui->m_btnSysInfo, m_ui->m_btnSearch};
    const char *tabKeys[] = {QT_TR_NOOP("Alarm.DynamicDetect"), QT_TR_NOOP("Alarm.OutAlarm"),
                             QT_TR_NOOP("Alarm.VideoLose"),     QT_TR_NOOP("Alarm.OtherAlarm"),
                             QT_TR_NOOP("Alarm.SysInfo"),       QT_TR_NOOP("Alarm.InfoSearch")};
    for (int i = 0; i < 6; ++i)
        tabs[i]->setText(Tr(tabKeys[i]));
    m_ui->m_lbUser->setText(Tr("Alarm.User"));
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    for (int i = 0; i < 6; ++i)
        m_tabGroup->addButton(tabs[i], i);

    CGlobalAppData *app = CGlobalAppData::Instance();
    app->SetBtnPicState(m_ui->m_btSearch, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
    const QString oem = CAppSkin::kOemStyleFile;
    // The search bar on the skin's page ground, as the rest of the panel.
    m_ui->widget_2->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;} QWidget#widget_2{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), oem)));
    m_ui->topWiget->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_topWiget"), oem)
                                  + app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_tabWidget"), oem));

    connect(m_tabGroup, &QButtonGroup::idClicked, this, &CAlarmNoticeWidget::slot_ChangeBtnSelect);
    connect(table, &QTableWidget::cellClicked, this, &CAlarmNoticeWidget::slot_CellClicked);
    connect(m_ui->m_btSearch, &QToolButton::clicked, this, &CAlarmNoticeWidget::slot_btnSearchClicked);
    // No rows are made here; showEvent fills the table for this tab.
    m_curTab = 0;

    // The search bar.
    m_radioGroup = new QButtonGroup(this);
    m_radioGroup->setExclusive(true);
    m_radioGroup->addButton(m_ui->m_radioAlarm, 0);
    m_radioGroup->addButton(m_ui->m_radioOperate, 1);
    m_ui->m_radioAlarm->setChecked(true);
    connect(m_radioGroup, &QButtonGroup::idClicked, this, &CAlarmNoticeWidget::slot_btnSearchInfo);
    m_ui->m_radioAlarm->setText(Tr("Alarm.AlarmInfo"));
    m_ui->m_radioOperate->setText(Tr("Alarm.SysInfo"));
    m_searchMode = 0;
    ReadAllUser();
    for (int code = 0; code < kPanelAlarmTypeCodes; ++code)
        m_ui->m_cmbAlarmType->addItem(Tr(kPanelAlarmTypeKeys[code]), code);
    m_ui->m_cmbAlarmType->setCurrentIndex(0);
    // The combo's change signal is connected further down, so the type is set by hand to match
    // index 0.
    m_searchAlarmType = 0;
    const QDate today = CAppClock::Now().date();
    // The search starts with the whole of the current day.
    m_ui->m_timeBeg->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_ui->m_timeEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    CDataCenter *store = CDataCenter::Instance();
    for (_DEVICE_INFO *device = store->GetFirstDevInfo(); device; device = store->GetNextDevInfo()) {
        CDeviceRef held(device);
        m_ui->m_cmbDevice->addItem(DeviceText(*device), QVariant::fromValue<qlonglong>(device->id));
    }
    // The activated signal comes only from a choice by the user, so slot_cmbDevChange can set the
    // index itself without being called again.
    connect(m_ui->m_cmbDevice, qOverload<int>(&QComboBox::activated), this, &CAlarmNoticeWidget::slot_cmbDevChange);
    connect(m_ui->m_cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmNoticeWidget::slot_cmgTypeChange);
    m_ui->m_lbAlarmType->setText(Tr("Alarm.AlarmType"));
    m_ui->m_lbDevice->setText(Tr("Alarm.Device"));
    m_ui->m_lbStartTime->setText(Tr("Alarm.StartTime"));
    m_ui->m_lbEndTime->setText(Tr("Alarm.EndTime"));
    m_ui->m_lbChannel->setText(Tr("Alarm.ChannelNo"));
    m_ui->m_btSearch->setText(Tr("Alarm.Search"));

    // Only prepares the worker; StartTrim starts it. The worker gets a plain pointer to this
    // panel, which is why the destructor waits for it.
    m_removeThread.SetThreadProcess(&CAlarmNoticeWidget::RemoveAlarmInfo, this);
}

CAlarmNoticeWidget::~CAlarmNoticeWidget()
{
    // The running worker still uses the lists and their mutexes, which are destroyed right after
    // this.
    if (m_removeThread.isRunning())
        m_removeThread.wait();
}

void CAlarmNoticeWidget::showEvent(QShowEvent *event)
{
    CTitleDialog::showEvent(event);
    // Filled anew on each showing, so entries handled or trimmed while the panel was hidden appear
    // as they are now.
    updateTable(m_curTab);
}

QColor CAlarmNoticeWidget::UnhandledRowColour()
{
    return QColor(CGlobalAppData::Instance()->Skin().alertColor);
}

QColor CAlarmNoticeWidget::HandledRowColour()
{
    return QColor(CGlobalAppData::Instance()->Skin().mainColor);
}

void CAlarmNoticeWidget::slot_ChangeBtnSelect(int index)
{
    m_curTab = index;
    updateTable(index);
}

// The types are positions in kPanelAlarmTypeKeys: tab 0 takes motion, 1 the sensor, 2 video loss,
// 3 the remaining five. The system and search tabs list no alarms, and a type above 7 is on no
// tab.
bool CAlarmNoticeWidget::TabLists(int tab, int type)
{
    switch (tab) {
    case 0: return type == 1;
    case 1: return type == 0;
    case 2: return type == 3;
    case 3: return type == 2 || type == 4 || type == 5 || type == 6 || type == 7;
    default: return false;
    }
}

// A code outside the table gives an empty text.
QString CAlarmNoticeWidget::GetAlarmTypeString(int type)
{
    if (type < 0 || type >= kPanelAlarmTypeCodes)
        return QString();
    return Tr(kPanelAlarmTypeKeys[type]);
}

// A device without a name is shown by its address.
QString CAlarmNoticeWidget::DeviceText(const _DEVICE_INFO &device)
{
    QString text = QString::fromUtf8(FixedText::Get(device.name));
    if (text.isEmpty())
        text = QString::fromUtf8(FixedText::Get(device.address));
    return text;
}

// Empty when the device is no longer in the store.
QString CAlarmNoticeWidget::AlarmDescription(const Prompt_Info &info) const
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(info.lDeviceID)));
    if (!device)
        return QString();
    QString text = Tr("Alarm.Device") + QStringLiteral("[%1].").arg(DeviceText(*device.get()));
    // Channels count from 0 in the entry and from 1 on screen: 3 is shown as [4].
    if (info.nAlarmType <= 3)
        text += Tr("Alarm.Channel") + QStringLiteral("[%1].").arg(info.nChannel + 1);
    return text + GetAlarmTypeString(info.nAlarmType);
}

// Rows go in at the top, so filling from a list that runs from oldest to newest leaves the newest
// first. The time item carries the entry's identity for slot_CellClicked and CheckItemCount. The
// table owns both items once they are set.
void CAlarmNoticeWidget::InsertRow(const Prompt_Info &made, const QString &time, const QString &description,
                                   bool dealt)
{
    QTableWidget *table = m_ui->m_tableAlarm;
    table->insertRow(0);
    auto *timeItem = new QTableWidgetItem(time);
    timeItem->setData(kPanelRowIdRole, QVariant::fromValue<qlonglong>(made.nInfoID));
    timeItem->setData(kPanelRowTimeRole, QVariant::fromValue<qlonglong>(made.tTime));
    timeItem->setData(kPanelRowDeviceRole, QVariant::fromValue<qulonglong>(made.lDeviceID));
    timeItem->setData(kPanelRowChannelRole, static_cast<int>(made.nChannel));
    timeItem->setData(kPanelRowTypeRole, static_cast<int>(made.nAlarmType));
    auto *textItem = new QTableWidgetItem(description);
    const QColor colour = dealt ? HandledRowColour() : UnhandledRowColour();
    timeItem->setForeground(colour);
    textItem->setForeground(colour);
    table->setItem(0, 0, timeItem);
    table->setItem(0, 1, textItem);
}

void CAlarmNoticeWidget::InsertOneAlarmToTalbe(Prompt_Info info)
{
    InsertRow(info, PanelTimeOfDay(info.tTime), AlarmDescription(info), info.bDealed == 1);
}

// A call while the worker runs does nothing; the next notice that finds its list still too long
// asks again. The slots call this with a list mutex held, and the worker waits for that mutex
// until they return.
void CAlarmNoticeWidget::StartTrim()
{
    if (!m_removeThread.isRunning())
        m_removeThread.start(QThread::InheritPriority);
}

void CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe(long lInfoID)
{
    Prompt_Info info;
    // An entry no longer in the registry is neither shown, logged nor kept.
    if (!CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(lInfoID), info))
        return;
    if (TabLists(m_curTab, info.nAlarmType))
        InsertOneAlarmToTalbe(info);
    // Logged before the mutex is taken, so the worker does not wait on a database write.
    CDataCenter::Instance()->LogDatabase().InsertAlarmInfo(info);
    QMutexLocker lock(&m_alarmListMutex);
    m_alarmList.append(info);
    if (m_alarmList.size() >= kTrimThreshold)
        StartTrim();
}

void CAlarmNoticeWidget::InsertSysLine(const Prompt_Info &made, const QByteArray &text)
{
    SysInfo record;
    // The log record points to its entry instead of holding it, and the pointer is not const. A
    // local copy is enough, as the record ends with this call.
    Prompt_Info entry = made;
    record.pInfo = &entry;
    FixedText::Copy(record.szInfo, text);
    // Only operation lines go to the log database; other system lines live in the list alone.
    if (made.nAlarmType == PROMPT_OPERATION_LINE)
        CDataCenter::Instance()->LogDatabase().InsertOpertInfo(record);
    QMutexLocker lock(&m_sysInfoListMutex);
    // The text is read back from the fixed field, so the list shows the same text, cut to the
    // field's size, that the log record carries.
    m_sysInfoList.append(SysLine{made, FixedText::Get(record.szInfo)});
}

void CAlarmNoticeWidget::slot_InsertOneSysInfo(long lInfoID, QString strInfo)
{
    Prompt_Info info;
    if (!CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(lInfoID), info))
        return;
    if (m_curTab == 4)
        InsertRow(info, PanelTimeOfDay(info.tTime), strInfo, info.bDealed == 1);
    InsertSysLine(info, strInfo.toUtf8());
    // Only now: InsertSysLine takes the same mutex, and locking it twice from one thread would
    // hang.
    QMutexLocker lock(&m_sysInfoListMutex);
    if (m_sysInfoList.size() >= kTrimThreshold)
        StartTrim();
}

// Stores the line without adding a row or starting a trim. A null entry is ignored, a null text
// gives an empty line.
void CAlarmNoticeWidget::InsertOneSysInfo(Prompt_Info *info, char *text)
{
    if (!info)
        return;
    // Reads at most 4096 bytes, so a text without an end mark in that range is cut there.
    InsertSysLine(*info, text ? QByteArray(text, static_cast<int>(strnlen(text, 4096))) : QByteArray());
}

void CAlarmNoticeWidget::updateTable(int tab)
{
    QTableWidget *table = m_ui->m_tableAlarm;
    table->clearContents();
    table->setRowCount(0);
    table->setHorizontalHeaderLabels({Tr("Alarm.Time"), Tr("Alarm.Event Description")});
    // Hidden for every tab; the search tab shows it again below.
    m_ui->widget_2->hide();
    if (tab >= 0 && tab <= 3) {
        // Held for the whole walk, since the worker may erase entries. The registry is asked while
        // the list is locked, the same order as in trimming; taking them the other way round
        // elsewhere could deadlock.
        QMutexLocker lock(&m_alarmListMutex);
        for (const Prompt_Info &made : std::as_const(m_alarmList)) {
            if (!TabLists(tab, made.nAlarmType))
                continue;
            // An entry gone from the registry gives -1 and is coloured as handled, because it can
            // no longer be marked.
            const int state = PanelEntryState(made);
            const QString description = AlarmDescription(made);
            // The description is empty when the device has left the store. Such alarms are left
            // out, except on tab 3.
            if (description.isEmpty() && tab != 3)
                continue;
            InsertRow(made, PanelTimeOfDay(made.tTime), description, state != 0);
        }
    } else if (tab == 4) {
        QMutexLocker lock(&m_sysInfoListMutex);
        for (const SysLine &line : std::as_const(m_sysInfoList))
            InsertRow(line.made, PanelTimeOfDay(line.made.tTime), QString::fromUtf8(line.text),
                      PanelEntryState(line.made) != 0);
    } else if (tab == 5) {
        // The table stays empty here until a search is run.
        m_ui->widget_2->show();
        // Read again on each visit, as the device's channel counts may have changed since the last
        // one.
        FillChannels(m_searchAlarmType);
        if (m_ui->m_cmbAlarmType->currentIndex() >= 0) {
            const bool shown = !PanelTypeHasNoChannel(m_ui->m_cmbAlarmType->currentData().toInt());
            m_ui->m_lbChannel->setVisible(shown);
            m_ui->m_cmbChannel->setVisible(shown);
        }
    }
}

void CAlarmNoticeWidget::slot_CellClicked(int nRow, int)
{
    QTableWidget *table = m_ui->m_tableAlarm;
    QTableWidgetItem *timeItem = table->item(nRow, 0);
    // Search results carry no id, so a click on them ends here.
    if (!timeItem || !timeItem->data(kPanelRowIdRole).isValid())
        return;
    const Prompt_Info made = PanelRowEntry(*timeItem);
    // If the registry does not mark the entry, the row keeps its colour.
    if (!CGlobalAppData::Instance()->MarkPromptInfoDealed(made))
        return;
    timeItem->setForeground(HandledRowColour());
    if (QTableWidgetItem *textItem = table->item(nRow, 1))
        textItem->setForeground(HandledRowColour());
}

// Entry point of the worker thread, given the panel as its argument. It must not touch widgets;
// both calls work on the lists and the registry only.
unsigned long CAlarmNoticeWidget::RemoveAlarmInfo(void *panel)
{
    if (auto *self = static_cast<CAlarmNoticeWidget *>(panel)) {
        self->DeleteAlarmLog();
        self->DeleteOperaLog();
    }
    return 0;
}

void CAlarmNoticeWidget::DeleteAlarmLog()
{
    QMutexLocker lock(&m_alarmListMutex);
    // One run serves both lists and may have been started for the other one, so each checks its
    // own size under its own lock.
    if (m_alarmList.size() < kTrimThreshold)
        return;
    TrimPanelList(m_alarmList, kTrimCount, [](const Prompt_Info &made) -> const Prompt_Info & { return made; });
}

void CAlarmNoticeWidget::DeleteOperaLog()
{
    QMutexLocker lock(&m_sysInfoListMutex);
    if (m_sysInfoList.size() < kTrimThreshold)
        return;
    TrimPanelList(m_sysInfoList, kTrimCount, [](const SysLine &line) -> const Prompt_Info & { return line.made; });
}

// The same trimming as the worker's, done in the caller's thread.
void CAlarmNoticeWidget::DealWithRemove()
{
    DeleteAlarmLog();
    DeleteOperaLog();
}

// Returns false and removes nothing while the table has fewer than kTrimThreshold rows. Otherwise
// up to count rows go from the bottom, where the oldest are, since new rows are put in at the top.
bool CAlarmNoticeWidget::CheckItemCount(int count)
{
    QTableWidget *table = m_ui->m_tableAlarm;
    if (table->rowCount() <= kTrimThreshold - 1)
        return false;
    for (int i = 0; i < count && table->rowCount() > 0; ++i) {
        const int row = table->rowCount() - 1;
        if (QTableWidgetItem *timeItem = table->item(row, 0)) {
            const Prompt_Info made = PanelRowEntry(*timeItem);
            // The lists are searched only when the registry gave the entry up. A row without an
            // id, or whose entry had already gone, just leaves the table.
            if (timeItem->data(kPanelRowIdRole).isValid()
                && CGlobalAppData::Instance()->ErasePromptInfo(made)) {
                // All five fields are compared, because the id alone could also match a newer
                // entry.
                auto same = [&made](const Prompt_Info &node) {
                    return node.nInfoID == made.nInfoID && node.tTime == made.tTime
                           && node.lDeviceID == made.lDeviceID && node.nChannel == made.nChannel
                           && node.nAlarmType == made.nAlarmType;
                };
                {
                    // The inner block releases this mutex before the next is taken, so the two
                    // list mutexes are never held together.
                    QMutexLocker lock(&m_alarmListMutex);
                    m_alarmList.removeIf(same);
                }
                QMutexLocker lock(&m_sysInfoListMutex);
                m_sysInfoList.removeIf([&same](const SysLine &line) { return same(line.made); });
            }
        }
        table->removeRow(row);
    }
    return true;
}

int CAlarmNoticeWidget::AlarmListCount()
{
    // Locked because the worker may be erasing at this moment.
    QMutexLocker lock(&m_alarmListMutex);
    return static_cast<int>(m_alarmList.size());
}

int CAlarmNoticeWidget::SysInfoListCount()
{
    QMutexLocker lock(&m_sysInfoListMutex);
    return static_cast<int>(m_sysInfoList.size());
}

// --- Log search ------------------------------------------------------------

void CAlarmNoticeWidget::ShowTip(const char *key)
{
    TipsDlg::Warn(this, Tr(key));
}

void CAlarmNoticeWidget::ReadAllUser()
{
    // Cleared before anything can fail. The combo is then empty, and a search passes an empty user
    // name.
    m_ui->m_cmbUser->clear();
    QDir users(CAppPaths::AppDir());
    // Taken from the program's folder, not the working directory. The folder only has to exist;
    // the names come from the store's accounts.
    if (!users.cd(QStringLiteral("../User"))) {
        ShowTip(QT_TR_NOOP("Tip.Can't find the user!"));
        return;
    }
    CDataCenter *store = CDataCenter::Instance();
    const bool manager = store->IsManagerUser();
    // Only a manager may choose a user. For others the combo is hidden and stays empty.
    m_ui->m_cmbUser->setVisible(manager);
    m_ui->m_lbUser->setVisible(manager);
    if (!manager)
        return;
    const QString admin = QStringLiteral("admin");
    m_ui->m_cmbUser->addItem(admin);
    XMLUserList &list = store->Accounts().List();
    XMLUser user;
    for (int found = list.FirstUser(user); found == 0; found = list.NextUser(user, false)) {
        const QString name = QString::fromUtf8(FixedText::Get(user.UserName));
        // The admin entry was added first, so an account spelled "Admin" is skipped and the name
        // appears once.
        if (name.compare(admin, Qt::CaseInsensitive) != 0)
            m_ui->m_cmbUser->addItem(name);
    }
}

// Type 0 counts the device's alarm inputs, other types its channels. The combo stays empty when no
// device is chosen, the device is gone or the count is 0.
void CAlarmNoticeWidget::FillChannels(int type)
{
    QComboBox *channels = m_ui->m_cmbChannel;
    channels->clear();
    if (m_ui->m_cmbDevice->currentIndex() < 0)
        return;
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_ui->m_cmbDevice->currentData().toLongLong()));
    if (!device)
        return;
    // Counts come from a device's login; bounded so a bad reply cannot flood the list.
    const int count = qBound(0, type == 0 ? device->alarmInputs : device->channelCount, 1024);
    // The text counts from 1, the data from 0: a count of 4 shows 1 to 4 and holds 0 to 3.
    // SearchAlarmLog sends the data.
    for (int i = 0; i < count; ++i)
        channels->addItem(QStringLiteral("%1").arg(i + 1), i);
    channels->setCurrentIndex(count > 0 ? 0 : -1);
}

// Type 0 searches alarms, another value the operation log. That log is searched by user and time
// alone, so the alarm fields are hidden or disabled.
void CAlarmNoticeWidget::slot_btnSearchInfo(int ntype)
{
    const bool show = ntype == 0;
    m_ui->m_lbAlarmType->setVisible(show);
    m_ui->m_cmbAlarmType->setEnabled(show);
    m_ui->m_cmbAlarmType->setVisible(show);
    m_ui->m_cmbDevice->setEnabled(show);
    m_ui->m_lbChannel->setVisible(show);
    m_ui->m_cmbChannel->setEnabled(show);
    m_ui->m_cmbChannel->setVisible(show);
    m_ui->widget_3->setVisible(show);
    m_searchMode = ntype;
}

void CAlarmNoticeWidget::slot_cmgTypeChange(int index)
{
    const int type = m_ui->m_cmbAlarmType->itemData(index).toInt();
    const bool shown = !PanelTypeHasNoChannel(type);
    m_ui->m_lbChannel->setVisible(shown);
    m_ui->m_cmbChannel->setVisible(shown);
    // The channel list differs only between type 0 and the others. Going from 1 to 3 keeps the
    // list and leaves m_searchAlarmType at 1, which fills the same channels; going from 3 to 0
    // fills it again.
    if ((type != 0 && m_searchAlarmType != 0) || type == m_searchAlarmType)
        return;
    FillChannels(type);
    m_searchAlarmType = type;
}

void CAlarmNoticeWidget::slot_cmbDevChange(int index)
{
    m_ui->m_cmbChannel->clear();
    if (index < 0 || index != m_ui->m_cmbDevice->currentIndex())
        m_ui->m_cmbDevice->setCurrentIndex(index);
    FillChannels(m_searchAlarmType);
}

void CAlarmNoticeWidget::slot_btnSearchClicked()
{
    // Emptied before the input is checked, so a refused or fruitless search leaves no old results
    // behind.
    m_ui->m_tableAlarm->clearContents();
    m_ui->m_tableAlarm->setRowCount(0);
    if (m_searchMode != 0)
        SearchOperateLog();
    else
        SearchAlarmLog();
}

void CAlarmNoticeWidget::SearchAlarmLog()
{
    const qint64 begin = m_ui->m_timeBeg->dateTime().toSecsSinceEpoch();
    const qint64 end = m_ui->m_timeEnd->dateTime().toSecsSinceEpoch();
    if (m_ui->m_cmbDevice->currentIndex() < 0) {
        ShowTip(QT_TR_NOOP("Tip.Please select one device!"));
        return;
    }
    if (m_ui->m_cmbAlarmType->currentIndex() < 0) {
        ShowTip(QT_TR_NOOP("Tip.Please select the search alarm type!"));
        return;
    }
    // Equal times are refused too; the end must lie after the begin.
    if (begin >= end) {
        ShowTip(QT_TR_NOOP("Tip.Please make sure the search time is right!"));
        return;
    }
    __QueryLogParam param;
    param.nAlarmType = m_ui->m_cmbAlarmType->currentData().toInt();
    param.nDevID = m_ui->m_cmbDevice->currentData().toLongLong();
    // An empty channel combo is sent as -1.
    param.nChannel = m_ui->m_cmbChannel->currentIndex() >= 0 ? m_ui->m_cmbChannel->currentData().toInt() : -1;
    param.strUser = m_ui->m_cmbUser->currentIndex() >= 0 ? m_ui->m_cmbUser->currentText() : QString();
    param.tBegin = begin;
    param.tEnd = end;
    param.nMaxCount = kSearchLimit;
    std::vector<Prompt_Info> results(kSearchLimit);
    const int found = CDataCenter::Instance()->LogDatabase().QueryAlarmInfo(param, results.data(), kSearchLimit);
    // The query is for one type, so its name fits every result.
    const QString typeText = m_ui->m_cmbAlarmType->currentText();
    if (found < 1) {
        ShowTip(QT_TR_NOOP("Tip.No log info!"));
        return;
    }
    QTableWidget *table = m_ui->m_tableAlarm;
    // The loop stays within the buffer even if the query reports more than kSearchLimit.
    for (int i = 0; i < qMin(found, kSearchLimit); ++i) {
        const Prompt_Info &record = results[static_cast<size_t>(i)];
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(record.lDeviceID)));
        // Results whose device has left the store are not shown.
        if (!device)
            continue;
        QString text = Tr("Alarm.Device") + QStringLiteral("[%1].").arg(DeviceText(*device.get()));
        if (!PanelTypeHasNoChannel(record.nAlarmType))
            text += Tr("Alarm.Channel") + QStringLiteral("[%1].").arg(record.nChannel + 1);
        text += typeText;
        table->insertRow(0);
        // No roles are set on this item, which keeps slot_CellClicked from treating an old record
        // as a live entry.
        auto *timeItem = new QTableWidgetItem(PanelFullTime(record.tTime));
        timeItem->setForeground(UnhandledRowColour());
        table->setItem(0, 0, timeItem);
        table->setItem(0, 1, new QTableWidgetItem(text));
    }
}

void CAlarmNoticeWidget::SearchOperateLog()
{
    const qint64 begin = m_ui->m_timeBeg->dateTime().toSecsSinceEpoch();
    const qint64 end = m_ui->m_timeEnd->dateTime().toSecsSinceEpoch();
    const QString user = m_ui->m_cmbUser->currentIndex() >= 0 ? m_ui->m_cmbUser->currentText() : QString();
    if (begin >= end) {
        ShowTip(QT_TR_NOOP("Tip.Please make sure the search time is right!"));
        return;
    }
    std::vector<Prompt_Info> entries(kSearchLimit);
    std::vector<SysInfo> records(kSearchLimit);
    // A record only points to its entry, so each needs one of its own before the query can fill in
    // the time. Neither vector may be resized after this.
    for (int i = 0; i < kSearchLimit; ++i)
        records[static_cast<size_t>(i)].pInfo = &entries[static_cast<size_t>(i)];
    const int found = CDataCenter::Instance()->LogDatabase().QueryOperInfo(user, begin, end, records.data(),
                                                                           kSearchLimit, kSearchLimit);
    if (found < 1) {
        ShowTip(QT_TR_NOOP("Tip.No log info!"));
        return;
    }
    QTableWidget *table = m_ui->m_tableAlarm;
    for (int i = 0; i < qMin(found, kSearchLimit); ++i) {
        SysInfo &record = records[static_cast<size_t>(i)];
        // Ends the text within its fixed field before it is read as a string.
        FixedText::Terminate(record.szInfo);
        table->insertRow(0);
        table->setItem(0, 0, new QTableWidgetItem(PanelFullTime(record.pInfo->tTime)));
        table->setItem(0, 1, new QTableWidgetItem(QString::fromUtf8(FixedText::Get(record.szInfo))));
    }
}

// Gives the combo index, or -1. The index holds only until an item is added or removed.
int CAlarmNoticeWidget::FindDevice(long devId) const
{
    for (int i = 0; i < m_ui->m_cmbDevice->count(); ++i)
        if (m_ui->m_cmbDevice->itemData(i).toLongLong() == devId)
            return i;
    return -1;
}

void CAlarmNoticeWidget::slot_addDevice(long lDevID)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(lDevID));
    if (!device)
        return;
    // A device already in the combo is not added again.
    if (FindDevice(lDevID) == -1)
        m_ui->m_cmbDevice->addItem(DeviceText(*device.get()), QVariant::fromValue<qlonglong>(lDevID));
}

void CAlarmNoticeWidget::slot_delDevice(long lDevID, long)
{
    const int index = FindDevice(lDevID);
    if (index >= 0)
        m_ui->m_cmbDevice->removeItem(index);
    // Done even when the combo did not list the device: its logged alarms are deleted from the
    // database with it.
    CDataCenter::Instance()->LogDatabase().DelAlarmInfo(static_cast<qint64>(lDevID));
}

void CAlarmNoticeWidget::slot_UpDateDevice(long lDevID)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(lDevID));
    if (!device)
        return;
    const int index = FindDevice(lDevID);
    if (index >= 0)
        m_ui->m_cmbDevice->setItemText(index, DeviceText(*device.get()));
    // An edit can change the channel counts, so for the device now chosen the channel list is
    // built again.
    if (index >= 0 && index == m_ui->m_cmbDevice->currentIndex())
        slot_cmbDevChange(index);
}
