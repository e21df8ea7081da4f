/*
 * Edits one remote camera entry in the decode page's record block and searches the device for
 * cameras to pick from. The constructor loads the entry at the given index or proposes a new one,
 * and WndToParam checks the input and writes it back on OK. A search runs on its own thread, which
 * shares an SDigiSearch with the dialog and posts its outcome to the GUI thread; there
 * SearchResult fills the table, and a click on a row fills the inputs. A mutex-guarded count of
 * running threads lets DigiWaitForSearches wait for them.
 */
#include "DigiChannel.h"

#include "ui_DigiChannel.h"

#include "ConfigureWidget.h"
#include "DecodeCfgWidget.h"
#include "GlobalConfData.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "XType.h"

#include <mortar/OSThread.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace wdconf {

// One search: the thread, what it reads, and the dialog it reports to. The
// search thread holds it while it runs; the dialog pointer is read on the
// GUI thread only.
struct SDigiSearch {
    KQ_LIB::COSThread thread;
    // Copied from the page's block before the thread starts, so the thread never reads the block
    // itself.
    __RQ_SYSTEM_TIME_ buildTime = {};
    QPointer<CDigiChannel> dialog;
    // Set by the thread once its host call is over and its outcome is queued; ReleaseSearch then
    // has no wait left to cancel.
    std::atomic<bool> ended{false};
};

namespace {

// The search result of code 52: a count and 64 cameras.
constexpr int kDigiSearchBytes = sizeof(RQ_CFG_REMOTE_SEARCH);
constexpr int kDigiSearchMax = CFG_REMOTE_SEARCH_MAX;
constexpr int kDigiCameraBytes = sizeof(RQ_CFG_REMOTE_CAMERA);
// A search thread's end is awaited this long when the library ends.
constexpr auto kDigiSearchEndWait = std::chrono::seconds(60);

std::mutex g_digiSearchMutex;
std::condition_variable g_digiSearchEnded;
// Guarded by g_digiSearchMutex. Raised before a thread is created, lowered by the thread at its
// end or by slot_Search when the start fails.
int g_digiSearchesRunning = 0;

// Thread entry. The argument is a heap-allocated shared_ptr that this function owns: it copies the
// pointer and deletes the holder, so the search lives on even if the dialog has dropped its share.
unsigned long DigiSearchDevice(void *arg)
{
    auto *held = static_cast<std::shared_ptr<SDigiSearch> *>(arg);
    const std::shared_ptr<SDigiSearch> search = *held;
    delete held;
    bool searched = false;
    QList<SDigiFoundCamera> found;
    if (DigiSearchAllowed(search->buildTime)) {
        searched = true;
        // Zero-filled, so a call that writes nothing reads as a count of 0 and gives an empty
        // list.
        std::vector<unsigned char> result(kDigiSearchBytes, 0);
        ConfigureWidget::HostGet(CFG_REMOTE_SEARCH, -1, nullptr, result.data());
        // The count comes from outside: below 0 it becomes 0, above the maximum it is cut, and the
        // loop stays inside the buffer.
        const int count = std::clamp<std::int32_t>(ConfLoad<std::int32_t>(result.data()), 0, kDigiSearchMax);
        for (int i = 0; i < count; ++i) {
            // The first 4 bytes are the count, so camera 0 starts at byte 4 and camera 1 at 4 +
            // kDigiCameraBytes.
            const unsigned char *c = result.data() + 4 + i * kDigiCameraBytes;
            SDigiFoundCamera camera;
            camera.type = ConfFieldText(c, 32);
            camera.address = QStringLiteral("%1.%2.%3.%4").arg(c[36]).arg(c[37]).arg(c[38]).arg(c[39]);
            camera.port = ConfLoad<std::int32_t>(c + 40);
            camera.mac = ConfFieldText(c + 44, 32);
            camera.user = ConfFieldText(c + 76, 32);
            camera.password = ConfFieldText(c + 108, 32);
            found << camera;
        }
    }
    // The outcome reaches the dialog on the GUI thread, or nowhere once it
    // is gone.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [search, searched, found] {
                if (search->dialog)
                    search->dialog->SearchResult(searched, found);
            },
            Qt::QueuedConnection);
    search->ended.store(true);
    {
        // Lowered under the lock, so the waiter in DigiWaitForSearches cannot miss the change
        // between testing the count and going to sleep.
        std::lock_guard<std::mutex> lock(g_digiSearchMutex);
        --g_digiSearchesRunning;
    }
    g_digiSearchEnded.notify_all();
    return 0;
}

} // namespace

bool miladi_is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Turns the date into a day number within its year, takes off the days left in March, then walks
// the Gregorian months from April. For 1393/2/11 the day number is 31 + 11 = 42; less 11 March
// days it is 31; April takes 30, which leaves day 1 of May 2014.
bool ShamsiToMiladi(__RQ_SYSTEM_TIME_ &date)
{
    // A year above 1998 is taken as Gregorian already and passes unchanged, as does an all-zero
    // date.
    if (date.year > 1998)
        return true;
    if (date.year == 0 && date.month == 0 && date.day == 0)
        return true;
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || (date.month > 6 && date.day > 30))
        return false;
    // April to March of the Gregorian year.
    int lengths[12] = {30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28, 31};
    // The walk's February lies in the second Gregorian year the Jalali year touches, hence 622
    // here and 621 for the leap test below.
    if (miladi_is_leap(date.year + 622))
        lengths[10] = 29;
    const int leap = miladi_is_leap(date.year + 621) ? 1 : 0;
    // The first six months have 31 days, the later ones 30, so 6 is added for the extra days: 7/1
    // gives 180 + 6 + 1 = 187, the day after 6/31.
    int n = date.month <= 6 ? (date.month - 1) * 31 + date.day : (date.month - 1) * 30 + 6 + date.day;
    // The year's first 11 days, or 12 when the Gregorian year is a leap year, still fall in March:
    // day 1 becomes 21 March, or 20 March in a leap year.
    if (n <= 11 + leap) {
        date.day = 20 - leap + n;
        date.month = 3;
        date.year += 621;
        return true;
    }
    n -= 11 + leap;
    int walk = 0;
    while (walk < 12 && n > lengths[walk]) {
        n -= lengths[walk];
        ++walk;
    }
    if (walk == 12)
        return false;
    // Walk index 0 is April.
    const int month = (walk + 3) % 12 + 1;
    // April to December belong to the earlier Gregorian year, January to March to the next:
    // 1392/10/11 walks to index 9, January, and becomes 1 January 2014.
    date.year += month >= 4 ? 621 : 622;
    date.month = month;
    date.day = n;
    return true;
}

// Works on a copy, so the caller's date keeps its calendar. The date is written as eight digits,
// year first, which makes text order equal to date order.
bool DigiSearchAllowed(const __RQ_SYSTEM_TIME_ &buildTime)
{
    __RQ_SYSTEM_TIME_ date = buildTime;
    if (date.year < 1500 && !ShamsiToMiladi(date))
        return false;
    // Each part must fit its fixed width; a three-digit month would shift the digits and spoil the
    // text comparison.
    if (date.year < 0 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 || date.day > 99)
        return false;
    const QString text = QStringLiteral("%1%2%3")
                             .arg(date.year, 4, 10, QLatin1Char('0'))
                             .arg(date.month, 2, 10, QLatin1Char('0'))
                             .arg(date.day, 2, 10, QLatin1Char('0'));
    // 1393/2/11 gives 20140501 and just passes; the day before gives 20140430 and does not. An
    // all-zero date fails here.
    return text >= QLatin1String("20140501");
}

int DigiSearchesRunning()
{
    std::lock_guard<std::mutex> lock(g_digiSearchMutex);
    return g_digiSearchesRunning;
}

// Does not cancel anything: it returns when the count reaches 0 or when the time is up, whichever
// comes first. The lock is released during the wait, so ending threads can lower the count.
void DigiWaitForSearches()
{
    std::unique_lock<std::mutex> lock(g_digiSearchMutex);
    g_digiSearchEnded.wait_for(lock, kDigiSearchEndWait, [] { return g_digiSearchesRunning == 0; });
}

CDigiChannel::CDigiChannel(QWidget *parent, int index, int mode) :
    CTitleDialog(parent), m_ui(std::make_unique<Ui_CDigiChannel>()), m_nIndex(index), m_nMode(mode)
{
    auto *inner = new QWidget(this);
    m_ui->setupUi(inner);
    contentLayout()->addWidget(inner);
    ConfSetTexts({{m_ui->m_lbDecChn, QT_TR_NOOP("Config.ConfigName")},
                  {m_ui->m_lbchnDevType, QT_TR_NOOP("Config.DeviceType")},
                  {m_ui->m_lbpro, QT_TR_NOOP("Config.Ptz.Protocol")},
                  {m_ui->m_lbchn, QT_TR_NOOP("Config.RemoteChannel")},
                  {m_ui->m_lbchnbit, QT_TR_NOOP("Config.Stream Type")},
                  {m_ui->m_lbchnIp, QT_TR_NOOP("Config.IpAddress")},
                  {m_ui->m_lbport, QT_TR_NOOP("Config.Device Port")},
                  {m_ui->m_lbuser, QT_TR_NOOP("Config.UserName")},
                  {m_ui->m_lbPassword, QT_TR_NOOP("Config.Password")},
                  {m_ui->m_btnSearch, QT_TR_NOOP("Config.Search")},
                  {m_ui->m_btnDevSave, QT_TR_NOOP("OK")},
                  {m_ui->m_btnDevCancel, QT_TR_NOOP("Cancel")}});
    m_ui->DevgroupBox->setTitle(ConfTr("Config.DeviceList"));
    // The body shows the title dialog's skinned background, so its labels
    // take the program's text colour as the pages' do; a light body of its
    // own would leave them unreadable.
    m_ui->widget->setStyleSheet(QStringLiteral("#widget{border-top:1px solid %1}")
                                    .arg(CGlobalConfData::Instance()->BorderColorText()));
    m_ui->m_cmChnDevType->addItem(ConfTr("Dev.IPC"), 0);
    m_ui->m_cmChnDevType->setEnabled(false);
    m_ui->m_cmbDevpro->addItem(QStringLiteral("ONVIF"), 0);
    m_ui->m_cmbDevpro->setEnabled(false);
    m_ui->m_editChnl->setText(ConfTr("1"));
    m_ui->m_editChnl->setEnabled(false);
    // The form's character counts let multi-byte text past the entry's
    // fields: each edit also takes no more bytes than its field holds.
    ConfLimitToField(m_ui->m_editDevName, kDigiEntryNameBytes);
    ConfLimitToField(m_ui->m_editISecond, kDigiEntryAddressBytes);
    ConfLimitToField(m_ui->m_editUser, kDigiEntryUserBytes);
    ConfLimitToField(m_ui->m_editPassword, kDigiEntryPasswordBytes);
    m_ui->m_cmbchnBit->addItem(ConfTr("Dev.Main Stream"), 0);
    m_ui->m_cmbchnBit->addItem(ConfTr("Dev.Extern Stream"), 1);
    QTableWidget *table = m_ui->m_tabChnGropList;
    table->setColumnCount(5);
    const int widths[5] = {50, 100, 130, 130, 100};
    for (int i = 0; i < 5; ++i)
        table->setColumnWidth(i, widths[i]);
    table->setHorizontalHeaderLabels({ConfTr("Dev.Serial"), ConfTr("User.Device Type"),
                                      ConfTr("Config.Net.MacAddr"),
                                      ConfTr("Config.Net.IpAddress"),
                                      ConfTr("Dev.Device Port")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CGlobalConfData::Instance()->SetBtnPicState(m_ui->m_btnSearch, QStringLiteral("UIInside_Operate_Chk"),
                                                QStringLiteral("PicSetting.Conf"));
    const QString style = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                       QStringLiteral("OEMStyle.conf"));
    m_ui->m_btnDevSave->setStyleSheet(style);
    m_ui->m_btnDevCancel->setStyleSheet(style);

    // m_block points into the page's record and is not owned here. With another kind of parent it
    // stays null: the form shows no entry and WndToParam returns false.
    if (auto *page = qobject_cast<CDecodeCfgWidget *>(parent))
        m_block = page->GetCurLocalTourChl();
    if (m_block) {
        const int count = DigiDeviceCount(m_block);
        // An index outside the stored entries means a new one, the same test WndToParam makes.
        // With 4 entries stored, the proposed name is chConfig05.
        if (m_nIndex < 0 || m_nIndex >= count) {
            m_ui->m_editDevName->setText(
                QStringLiteral("chConfig%1").arg(count + 1, 2, 10, QLatin1Char('0')));
            m_ui->m_cmbchnBit->setCurrentIndex(0);
            m_ui->m_editchnport->setText(QStringLiteral("0"));
        } else {
            const unsigned char *entry = m_block + kDigiEntriesOffset + m_nIndex * kDigiEntryBytes;
            m_ui->m_editDevName->setText(ConfFieldText(entry + kDigiEntryNameOffset, kDigiEntryNameBytes));
            m_ui->m_editchnport->setText(
                QString::number(ConfLoad<std::int64_t>(entry + kDigiEntryPortOffset)));
            m_ui->m_cmbchnBit->setCurrentIndex(
                ConfLoad<std::int64_t>(entry + kDigiEntryStreamOffset) > 0 ? 1 : 0);
            m_ui->m_editISecond->setText(
                ConfFieldText(entry + kDigiEntryAddressOffset, kDigiEntryAddressBytes));
            m_ui->m_editUser->setText(ConfFieldText(entry + kDigiEntryUserOffset, kDigiEntryUserBytes));
            m_ui->m_editPassword->setText(
                ConfFieldText(entry + kDigiEntryPasswordOffset, kDigiEntryPasswordBytes));
        }
    }
    connect(m_ui->m_btnDevSave, &QToolButton::clicked, this, &CDigiChannel::slot_AddChannel);
    connect(m_ui->m_btnDevCancel, &QToolButton::clicked, this, &CDigiChannel::slot_Cancel);
    connect(m_ui->m_btnSearch, &QToolButton::clicked, this, &CDigiChannel::slot_Search);
    connect(m_ui->m_tabChnGropList, &QTableWidget::cellClicked, this, &CDigiChannel::slot_OnListSelected);
}

CDigiChannel::~CDigiChannel()
{
    // Closing stops a search without waiting for it; its outcome finds no
    // dialog.
    ReleaseSearch(0);
}

// Cuts the dialog loose from its search: the outcome still queued finds no dialog, a pending host
// call is cancelled, and the handle is closed after the optional wait, which needs it open. The
// thread may run on, because it holds its own share of the search. GUI thread only, since it
// writes the dialog pointer.
void CDigiChannel::ReleaseSearch(unsigned long wait_ms)
{
    if (!m_search)
        return;
    m_search->dialog = nullptr;
    // The search thread's wait at the host ends now: no search of a dialog
    // that is gone holds the device's turn.
    if (!m_search->ended.load())
        ConfigureWidget::HostCancelOtherThreads();
    if (wait_ms > 0)
        KQ_LIB::WaitForSingleObjectEx(m_search->thread, wait_ms);
    KQ_LIB::CloseThreadEx(m_search->thread);
    m_search.reset();
}

// Makes every check before the first write, so a refused input leaves the block as it was.
bool CDigiChannel::WndToParam()
{
    if (!m_block)
        return false;
    const QString address = m_ui->m_editISecond->text();
    // Four parts of one to three digits from 0 to 255; leading zeros such as 010 pass, 256 does
    // not.
    static const QRegularExpression ipv4(
        QStringLiteral("^(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])(?:\\.(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])){3}$"));
    if (!ipv4.match(address).hasMatch()) {
        ConfNotice(QT_TR_NOOP("Error.Input IP Error"));
        return false;
    }
    bool number = false;
    const qlonglong port = m_ui->m_editchnport->text().trimmed().toLongLong(&number);
    if (!number || port < 0 || port > 65535) {
        ConfNotice(QT_TR_NOOP("Config.tip.The port is a number from 0 to 65535"));
        return false;
    }
    const int count = DigiDeviceCount(m_block);
    const bool isNew = m_nIndex < 0 || m_nIndex >= count;
    // Tested before anything is written, because a new entry goes directly behind the last one and
    // needs room there.
    if (isNew && count >= kDigiMaxDevices) {
        ConfNotice(QT_TR_NOOP("Config.tip.A channel holds at most 32 remote devices"));
        return false;
    }
    const int index = isNew ? count : m_nIndex;
    unsigned char *entry = m_block + kDigiEntriesOffset + index * kDigiEntryBytes;
    // An edit that keeps its address skips the duplicate search, which would otherwise find the
    // entry itself. Once the address differs, the entry's own old address cannot match, so the
    // loop need not leave it out.
    const bool unchanged =
        !isNew && ConfFieldText(entry + kDigiEntryAddressOffset, kDigiEntryAddressBytes) == address;
    if (!unchanged)
        for (int i = 0; i < count; ++i)
            if (ConfFieldText(m_block + kDigiEntriesOffset + i * kDigiEntryBytes + kDigiEntryAddressOffset,
                              kDigiEntryAddressBytes) == address) {
                ConfNotice(QT_TR_NOOP("Error.IP Exist"));
                return false;
            }
    ConfPutText(entry + kDigiEntryAddressOffset, kDigiEntryAddressBytes, address);
    ConfPutText(entry + kDigiEntryNameOffset, kDigiEntryNameBytes, m_ui->m_editDevName->text());
    ConfStore<std::int64_t>(entry + kDigiEntryStreamOffset, m_ui->m_cmbchnBit->currentIndex() > 0 ? 1 : 0);
    ConfStore<std::int64_t>(entry + kDigiEntryPortOffset, port);
    ConfPutText(entry + kDigiEntryUserOffset, kDigiEntryUserBytes, m_ui->m_editUser->text());
    ConfPutText(entry + kDigiEntryPasswordOffset, kDigiEntryPasswordBytes, m_ui->m_editPassword->text());
    // Only a new entry gets its type and raises the count; an edited one keeps its type. The count
    // goes up last, when the entry behind it is filled.
    if (isNew) {
        ConfStore<std::int64_t>(entry + kDigiEntryTypeOffset, 2);
        ConfStore<std::int64_t>(m_block + kDigiCountOffset, count + 1);
    }
    return true;
}

void CDigiChannel::slot_AddChannel()
{
    // A refused input keeps the dialog open, so the operator can correct it.
    if (WndToParam())
        accept();
}

void CDigiChannel::slot_Cancel()
{
    reject();
}

// Drops the former result and search, then starts a new thread. The thread's outcome comes through
// the event loop, so SearchResult cannot run before this slot has returned and m_search is set.
void CDigiChannel::slot_Search()
{
    m_found.clear();
    m_ui->m_tabChnGropList->setRowCount(0);
    // Blocks the GUI thread for up to 2000 ms while a former search ends.
    ReleaseSearch(2000);
    auto search = std::make_shared<SDigiSearch>();
    // Without a block the build time stays zero, DigiSearchAllowed refuses it, and the search is
    // reported as failed.
    if (m_block)
        std::memcpy(&search->buildTime, m_block + kDigiBuildTimeOffset, sizeof search->buildTime);
    search->dialog = this;
    {
        // Counted before the thread exists; a fast thread could otherwise lower the count before
        // it was raised.
        std::lock_guard<std::mutex> lock(g_digiSearchMutex);
        ++g_digiSearchesRunning;
    }
    // A void pointer cannot carry shared ownership, so the thread gets a heap copy of the
    // shared_ptr and deletes it. When the start fails, no thread will, and the holder is deleted
    // here.
    auto *held = new std::shared_ptr<SDigiSearch>(search);
    if (KQ_LIB::CreateThreadEx(search->thread, 0, &DigiSearchDevice, held, 0, nullptr) != 0) {
        delete held;
        {
            std::lock_guard<std::mutex> lock(g_digiSearchMutex);
            --g_digiSearchesRunning;
        }
        g_digiSearchEnded.notify_all();
        m_ui->m_btnSearch->setEnabled(true);
        m_ui->m_search->setText(ConfTr("DigitalChannel.SearchFailed"));
        return;
    }
    // Set only after a successful start, so ReleaseSearch never meets a search without a thread.
    m_search = search;
    m_ui->m_btnSearch->setEnabled(false);
    m_ui->m_search->setText(ConfTr("DigitalChannel.Searching"));
}

void CDigiChannel::SearchResult(bool searched, const QList<SDigiFoundCamera> &found)
{
    // The queued call still holds a share of the search, so dropping the dialog's share here does
    // not destroy it while the call runs.
    ReleaseSearch(0);
    m_ui->m_btnSearch->setEnabled(true);
    if (!searched) {
        m_ui->m_search->setText(ConfTr("DigitalChannel.SearchFailed"));
        return;
    }
    m_ui->m_search->setText(ConfTr("DigitalChannel.SearchFinish"));
    // Kept in the same order as the table rows: slot_OnListSelected uses the row number as its
    // index.
    m_found = found;
    QTableWidget *table = m_ui->m_tabChnGropList;
    table->setRowCount(found.size());
    for (int i = 0; i < found.size(); ++i) {
        const SDigiFoundCamera &c = found[i];
        const QString cells[5] = {QString::number(i + 1), c.type, c.mac, c.address, QString::number(c.port)};
        for (int column = 0; column < 5; ++column)
            table->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
}

// Fills the inputs only; the block changes on OK. The name and the stream choice stay as they are,
// since a found camera carries neither.
void CDigiChannel::slot_OnListSelected(int row, int)
{
    if (row < 0 || row >= m_found.size())
        return;
    const SDigiFoundCamera &c = m_found[row];
    m_ui->m_editISecond->setText(c.address);
    m_ui->m_editchnport->setText(QString::number(c.port));
    m_ui->m_editUser->setText(c.user);
    m_ui->m_editPassword->setText(c.password);
}

} // namespace wdconf
