/*
 * Edits one tour task: its name, its window count and the channels each window cycles through.
 * changeCurrentTask takes the task from a list row, InitTask loads it into the form, and
 * changeWndNum fits the tabs to the window count and fills the tables from the task. A change in a
 * table returns through slot_updateTempTask, which copies the rows into m_task at once, while the
 * scheme and its file change in SaveTask(). Tab 0 shows all windows; tab k, window k and
 * m_tables[k - 1] belong together, and tables are kept when the count shrinks.
 */
#include "MonitorPlanWidget.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "MonitorPlanTable.h"
#include "MyDeviceListModel.h"
#include "MyListItem.h"
#include "MyTableItem.h"
#include "OperationLog.h"
#include "controls/TipsDlg.h"
#include "Utf8LimitValidator.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"
#include "ui_MonitorPlanWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeView>

#include <utility>
#include <QVBoxLayout>

namespace {

// Applies while hours and minutes are both 0; see onHourMinSpanEdited.
constexpr int kPlanMinStaySeconds = 10;
constexpr int kPlanMaxWindows = XMLTask::kMaxWindows;

QString PlanSkinStyle(const QString &objectName, const char *key)
{
    // The name selector keeps the style on this one widget and off its children. The two-argument
    // arg() fills both places in one pass, so a percent sign in the style text is not taken for a
    // placeholder.
    return QStringLiteral("QWidget#%1{%2}")
        .arg(objectName,
             CGlobalAppData::Instance()->GetUIStyleSheet(QLatin1String(key), CAppSkin::kOemStyleFile));
}

void PlanSkinOperateButton(QPushButton *button, const char *key)
{
    button->setText(Tr(key));
    int width = 0;
    int height = 0;
    button->setStyleSheet(CGlobalAppData::Instance()->GetBtnPicStyleSheet(
        QStringLiteral("MainWig_Operate_Btn"), width, height, false, false, CAppSkin::kPictureFile));
    if (width > 0 && height > 0)
        button->setFixedSize(width, height);
}

QString PlanWindowTitle(int window)
{
    return QStringLiteral("%1 %2").arg(Tr("Monitor.Window")).arg(window);
}

} // namespace

CMonitorPlanWidget::CMonitorPlanWidget(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CMonitorPlanWidget>())
{
    // The form connects the buttons' on_..._clicked slots by name.
    m_ui->setupUi(this);
    // Needs the finished form, since it copies the widget pointers out of it.
    BuildForm();

    // The first tabs are added before the signals are connected: a tab bar reports a current
    // change on its first tab, and changeCurrentWnd must not run before the tables and m_shown are
    // in place.
    m_tabBar->addTab(Tr("Monitor.AllWindows"));
    NewChannelTable();
    m_tabBar->addTab(PlanWindowTitle(1));
    m_allTable->show();
    m_centerLayout->addWidget(m_allTable);
    m_shown = m_allTable;

    connect(m_wndNumCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { changeWndNum(m_wndNumCombo->itemText(index)); });
    connect(m_tabBar, &QTabBar::currentChanged, this, &CMonitorPlanWidget::changeCurrentWnd);
    connect(m_hourSpin, &QSpinBox::editingFinished, this, &CMonitorPlanWidget::onHourMinSpanEdited);
    connect(m_minSpin, &QSpinBox::editingFinished, this, &CMonitorPlanWidget::onHourMinSpanEdited);
    // Nothing can be edited until InitTask gets a task.
    setEnabled(false);
}

CMonitorPlanWidget::~CMonitorPlanWidget() = default;

// Fills the form: translated texts, the window counts and streams, the skin,
// the window tab bar and the device tree's model.
void CMonitorPlanWidget::BuildForm()
{
    Ui_CMonitorPlanWidget &ui = *m_ui;
    m_nameEdit = ui.TaskNameEdit;
    m_wndNumCombo = ui.WndNumComboBox;
    m_streamCombo = ui.StreamTypeComboBox;
    m_hourSpin = ui.hourSpin;
    m_minSpin = ui.minSpin;
    m_secSpin = ui.secSpin;
    m_center = ui.m_center;
    m_centerLayout = ui.centerLayout;
    m_treeView = ui.treeView;

    const std::pair<QLabel *, const char *> labels[] = {
        {ui.m_lbPlanName, QT_TR_NOOP("Monitor.TaskName:")}, {ui.m_lbWndNum, QT_TR_NOOP("Monitor.WindowsCount:")},
        {ui.m_lbStreamType, QT_TR_NOOP("Monitor.StreamType:")}, {ui.m_lbStayTime, QT_TR_NOOP("Monitor.StayTime:")},
        {ui.m_lbHour, QT_TR_NOOP("Monitor.Hour")}, {ui.m_lbMinute, QT_TR_NOOP("Monitor.Minute")},
        {ui.m_lbSecond, QT_TR_NOOP("Monitor.Second")}};
    for (const auto &[label, key] : labels)
        label->setText(Tr(key));
    m_nameEdit->setText(Tr("New MonitorTask"));
    // What the scheme file keeps of a task's name.
    wdkit::CUtf8LimitValidator::Limit(m_nameEdit, static_cast<int>(XMLTask::kMaxNameBytes));
    // changeWndNum parses these texts as numbers and InitTask searches them for the task's count,
    // so they must stay plain digits.
    m_wndNumCombo->addItems({QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("16")});
    // The order carries meaning: getStreamType returns the index plus 1, so main is 1 and sub is
    // 2.
    m_streamCombo->addItems({Tr("Monitor.MainStram"), Tr("Monitor.SubStram")});
    // As wide as its longer entry, with the room its style gives the arrow.
    m_streamCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    const std::pair<QWidget *, const char *> skins[] = {{ui.top, "/MultiView/TITLE_BKGround"},
                                                       {ui.right, "/MultiView/MAIN_BKGround"},
                                                       {ui.bottom, "/MultiView/TAIL_BKGround"}};
    for (const auto &[area, key] : skins) {
        area->setAttribute(Qt::WA_StyledBackground);
        area->setStyleSheet(PlanSkinStyle(area->objectName(), key));
    }
    const std::pair<QPushButton *, const char *> buttons[] = {{ui.saveAllBtn, QT_TR_NOOP("Monitor.SaveAll")},
                                                             {ui.OKBtn, QT_TR_NOOP("Monitor.SaveCurrent")},
                                                             {ui.clearBtn, QT_TR_NOOP("Monitor.Clear")}};
    for (const auto &[button, key] : buttons)
        PlanSkinOperateButton(button, key);
    // Channels are added by dragging them from the tree; the button has no
    // action of its own.
    ui.addCameraBtn->hide();

    m_tabBar = new QTabBar(ui.widget);
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    m_tabBar->setFixedHeight(24);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    ui.tabbarLayout->addWidget(m_tabBar);

    m_allTable = new CMyCtrlTable(m_center);
    m_allTable->setObjectName(QStringLiteral("allWindowsTable"));
    m_allTable->setHeaderLabels({Tr("Monitor.Window")});
    m_allTable->setAcceptDrops(false);
    m_allTable->hide();

    // The tree shows the shared device model behind its search line.
    m_treeView->setModel(CMyDeviceListModel::Instance());
    m_treeView->setDragEnabled(true);

    // A nonzero value moves the right-hand area to the front of the layout.
    if (CGlobalAppData::Instance()->Skin().leftRight != 0) {
        ui.horizontalLayout->removeWidget(ui.right);
        ui.horizontalLayout->insertWidget(0, ui.right);
    }
}

CMonitorPlanTable *CMonitorPlanWidget::NewChannelTable()
{
    // Taken before the table is appended, so the first table gets number 1 and lands at index 0.
    const int number = static_cast<int>(m_tables.size()) + 1;
    auto *table = new CMonitorPlanTable(nullptr);
    table->setObjectName(QStringLiteral("planTable%1").arg(number));
    table->setWindowNumber(number);
    table->setPlanWidget(this);
    // A window added to the running task is locked like the others.
    table->setEditable(!m_locked);
    connect(table, &CMonitorPlanTable::sig_show, this, &CMonitorPlanWidget::slot_tableWndShow);
    connect(table, &CMonitorPlanTable::sig_itemChanged, this, &CMonitorPlanWidget::slot_updateTempTask);
    m_tables.append(table);
    // The row holds the table as its body; a tab shows the same table alone.
    auto *row = new CMyTableItem(table, m_allTable);
    m_allTable->addItem(row);
    row->setBaseImfomation(
        {number == 1 ? QStringLiteral("%1%2").arg(Tr("Monitor.Windows")).arg(1) : PlanWindowTitle(number)});
    row->setCloseBtnVisible(false);
    return table;
}

QTreeView *CMonitorPlanWidget::deviceTree() const
{
    return m_treeView;
}

CMonitorPlanTable *CMonitorPlanWidget::channelTable(int window) const
{
    // Windows count from 1; 0 or a number beyond the created tables gives null.
    return window >= 1 && window <= m_tables.size() ? m_tables.at(window - 1) : nullptr;
}

void CMonitorPlanWidget::changeCurrentTask(CMyListItem *row)
{
    if (!row) {
        // InitTask has to come first: it sets m_task to null, so the clear() below empties the
        // tables only. The other way round, the channels of the task shown before would be wiped
        // as well.
        InitTask(true, nullptr);
        clear();
        setEnabled(false);
        return;
    }
    auto *task = static_cast<XMLTask *>(row->m_pUserData);
    if (!task)
        return;
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    const QByteArray running = runtime.TourTaskName();
    // The runner is matched by task name, not by id, so the lock holds for the task that bears the
    // running name and only while the tour runs.
    const bool locked = runtime.tourRunning.load() == 1 && !running.isEmpty()
                        && running == QByteArray::fromStdString(task->name());
    if (locked != m_locked) {
        // Set before InitTask, which may create tables for a larger window count; NewChannelTable
        // reads the flag for them.
        m_locked = locked;
        RefreshAllPlanTable();
    }
    // An id of -1 marks a task the scheme does not hold yet.
    InitTask(task->m_id == -1, task);
    changeCurrentWnd(0);
    m_allTable->setExpandedAll(false);
}

void CMonitorPlanWidget::newTaskCreated()
{
    m_newTask = true;
}

void CMonitorPlanWidget::InitTask(bool isNew, XMLTask *task)
{
    // Set before the window count is touched, because a change of the selector runs changeWndNum
    // at once and that fills the tables from m_task.
    m_task = task;
    m_newTask = isNew;
    if (task)
        setEnabled(true);
    const int before = m_wndNumCombo->currentIndex();
    if (!task || isNew) {
        m_wndNum = 1;
        m_nameEdit->setText(Tr("New MonitorTask"));
        m_nameEdit->setReadOnly(false);
        m_wndNumCombo->setCurrentIndex(0);
    } else {
        m_wndNum = task->m_windowCount;
        m_nameEdit->setText(QString::fromStdString(task->name()));
        // The name of a stored task is fixed; it can be typed only while the task is new.
        m_nameEdit->setReadOnly(true);
        const int match = m_wndNumCombo->findText(QString::number(task->m_windowCount));
        if (match >= 0)
            m_wndNumCombo->setCurrentIndex(match);
    }
    // The same selector index brings no change signal; the tables still
    // show the new task.
    if (m_wndNumCombo->currentIndex() == before)
        changeWndNum(m_wndNumCombo->currentText());
}

// Fits the tabs and the rows of the all-windows table to the count, then refills the tables in use
// from the task. From 4 to 9 the bar has 5 tabs, so tables 5 to 9 are created if missing, tabs 5
// to 9 are added and rows 4 to 8 are shown. Back to 4, the same tabs and rows go again, last one
// first, but the tables stay for later use.
void CMonitorPlanWidget::changeWndNum(const QString &text)
{
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    // Text that is no number counts as 0 windows: the tabs stay as they are and no table is
    // refilled.
    m_wndNum = isNumber ? n : 0;
    if (isNumber && n >= 0 && n <= kPlanMaxWindows) {
        if (m_tabBar->count() - 1 < n) {
            while (m_tables.size() < n)
                NewChannelTable();
            for (int k = m_tabBar->count(); k <= n; ++k) {
                m_tabBar->addTab(PlanWindowTitle(k));
                m_allTable->setItemVisible(k - 1, true);
            }
        } else {
            while (m_tabBar->count() > n + 1) {
                const int last = m_tabBar->count() - 1;
                // If the removed tab was the current one, the tab bar picks another and reports
                // it, so changeCurrentWnd swaps the shown table too.
                m_tabBar->removeTab(last);
                m_allTable->setItemVisible(last - 1, false);
            }
        }
    }
    if (m_wndNum >= 1 && m_wndNum <= kPlanMaxWindows)
        for (int k = 1; k <= m_wndNum && k <= m_tables.size(); ++k)
            m_tables.at(k - 1)->ShowSubItems(m_task, 0);
}

void CMonitorPlanWidget::changeCurrentWnd(int tab)
{
    // The tab bar reports -1 when it has no current tab.
    if (tab < 0 || tab >= m_tabBar->count() || tab > m_tables.size())
        return;
    if (m_shown) {
        m_shown->hide();
        // The old table leaves the layout before the next one enters, so that the two never share
        // the space.
        m_centerLayout->removeWidget(m_shown);
    }
    QWidget *next = tab == 0 ? static_cast<QWidget *>(m_allTable) : m_tables.at(tab - 1);
    // A window's table starts out inside its row of the all-windows table and has to move to the
    // centre. Changing the parent hides a widget, hence the show() below.
    if (next->parentWidget() != m_center)
        next->setParent(m_center);
    m_centerLayout->addWidget(next);
    // Showing a window's table makes it send sig_show, and slot_tableWndShow then refills it from
    // the task.
    next->show();
    m_shown = next;
    // Needed when the call comes from changeCurrentTask: setting the index would otherwise report
    // the change and run this method a second time.
    const QSignalBlocker quiet(m_tabBar);
    m_tabBar->setCurrentIndex(tab);
}

void CMonitorPlanWidget::onHourMinSpanEdited()
{
    // With 1 minute 5 seconds set, going back to 0 minutes turns the 5 seconds into 10; with an
    // hour or a minute set, 0 seconds is allowed.
    if (m_hourSpin->value() > 0 || m_minSpin->value() > 0) {
        m_secSpin->setMinimum(0);
    } else {
        // Setting the minimum raises a smaller value to it.
        m_secSpin->setMinimum(kPlanMinStaySeconds);
    }
}

QString CMonitorPlanWidget::getStayTime() const
{
    // The total in seconds: 1 h 2 min 3 s gives "3723".
    return QString::number(m_hourSpin->value() * 3600 + m_minSpin->value() * 60 + m_secSpin->value());
}

int CMonitorPlanWidget::getStreamType() const
{
    return m_streamCombo->currentIndex() + 1;
}

void CMonitorPlanWidget::slot_tableWndShow(CMonitorPlanTable *table)
{
    // The rows are rebuilt from the task, so an edit survives this only because
    // slot_updateTempTask has already copied it there.
    if (table)
        table->ShowSubItems(m_task, 0);
}

void CMonitorPlanWidget::slot_updateTempTask()
{
    if (!m_task)
        return;
    // Resized before the rows are copied, since SaveTask skips tables for which the task has no
    // window.
    m_task->changeWindows(m_wndNum);
    if (XMLWindow *last = m_task->getWindow(m_wndNum - 1)) {
        last->clearChannels();
        SaveTask(m_task, m_wndNum);
    }
}

// Copies the visible windows' rows into the task, in memory only. The second argument is not used.
bool CMonitorPlanWidget::SaveTask(XMLTask *task, int)
{
    if (!task)
        return false;
    CDataCenter *store = CDataCenter::Instance();
    // Tab 0 is no window, so 5 tabs mean windows 0 to 3; tables kept from a larger count are left
    // out.
    for (int i = 0; i <= m_tabBar->count() - 2 && i < m_tables.size(); ++i) {
        XMLWindow *window = task->getWindow(i);
        if (!window)
            continue;
        // Each list is rebuilt from nothing, so the order of the rows becomes the order of the
        // channels.
        window->clearChannels();
        for (CMyTableItem *row : m_tables.at(i)->getItems()) {
            const QStringList texts = row->getInformations();
            if (texts.size() < 5)
                continue;
            // A row whose device has gone from the store meanwhile is left out of the task.
            CDeviceRef device(store->GetDevcInfo(texts.at(0).toLongLong()));
            if (!device)
                continue;
            // The shown channel number goes back to counting from 0, so "5" is stored as 4. The
            // stream type (text 4) is passed ahead of the stay time (text 3), unlike the order in
            // the row.
            window->addChannel(device->id, texts.at(2).toInt() - 1, texts.at(4).toInt(), texts.at(3).toInt(), 0);
        }
    }
    return true;
}

void CMonitorPlanWidget::RefreshAllPlanTable()
{
    // Runs over every created table, also those without a tab now, so they carry the right state
    // when the count grows again.
    for (CMonitorPlanTable *table : std::as_const(m_tables))
        table->setEditable(!m_locked);
}

void CMonitorPlanWidget::Prompt(const char *key)
{
    TipsDlg::Warn(this, Tr(key));
}

void CMonitorPlanWidget::LogOperation(const QString &line)
{
    PushOperationLog(line, CAppClock::Seconds());
}

bool CMonitorPlanWidget::SaveTask()
{
    const QString name = m_nameEdit->text();
    const QByteArray utf8 = name.toUtf8();
    // Both lengths are held to the limit; the UTF-8 one is the stricter, as a character may take
    // several bytes.
    if (name.isEmpty() || name.size() > static_cast<int>(XMLTask::kMaxNameBytes)
        || utf8.size() > static_cast<int>(XMLTask::kMaxNameBytes)) {
        Prompt(QT_TR_NOOP("Tip.Task name is empty or longer than 64!"));
        return false;
    }
    if (!m_task)
        return false;
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    // Asked for new tasks only, because a stored task would find its own name.
    if (m_newTask && scheme.isTaskExist(utf8.constData())) {
        Prompt(QT_TR_NOOP("Tip.This task has exits!"));
        return false;
    }
    // The runner's task is refused before anything changes.
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    const QByteArray running = runtime.TourTaskName();
    // Both names count: the one the task has now and the one just typed, which could be that of
    // the running task.
    if (runtime.tourRunning.load() == 1 && !running.isEmpty()
        && (running == QByteArray::fromStdString(m_task->name()) || running == utf8)) {
        Prompt(QT_TR_NOOP("Tip.Please first stop the task!"));
        return false;
    }

    emit taskNameChanged(name);
    m_task->setName(utf8.constData());
    XMLTask *stored = m_newTask ? nullptr : scheme.getTask(m_task->m_id);
    // A copy whose task the scheme lost is stored as a new task.
    const bool adding = !stored;
    if (adding) {
        auto fresh = std::make_unique<XMLTask>(0, "", 0);
        fresh->copy(m_task);
        // The pointer is taken before the move, which leaves fresh empty; the id is read through
        // it once the scheme has accepted the task.
        XMLTask *added = fresh.get();
        if (scheme.addTask(std::move(fresh)) != 0) {
            Prompt(QT_TR_NOOP("Tip.Create task failed!"));
            return false;
        }
        // With the scheme's id, the next save finds the stored task through getTask and updates it
        // instead of adding a second one.
        m_task->m_id = added->m_id;
    } else {
        // m_task is the edited copy; the scheme's own task changes here and not while the user
        // edits.
        stored->copy(m_task);
    }
    // Reset before the file is written: the scheme holds the task by now, so after a failed write
    // a new try is not turned away by the name check.
    m_newTask = false;
    if (scheme.saveFile() != 0) {
        Prompt(QT_TR_NOOP("Tip.Save monitor plan failed!"));
        return false;
    }
    // Reached only once the file is written, so failed saves leave no log entry.
    LogOperation(Tr(adding ? QT_TR_NOOP("Tip.Add new monitor task") : QT_TR_NOOP("Tip.Edit monitor task"))
                 + QStringLiteral("[") + name + QStringLiteral("]"));
    return true;
}

void CMonitorPlanWidget::on_OKBtn_clicked()
{
    SaveTask();
}

void CMonitorPlanWidget::on_saveAllBtn_clicked()
{
    // The other tasks are announced for saving only if the current one went through.
    if (SaveTask())
        emit saveAll();
}

void CMonitorPlanWidget::on_clearBtn_clicked()
{
    clear();
}

// What is emptied depends on the tab: all windows in use on tab 0, otherwise the shown window
// alone. The file keeps its channels until the next save.
void CMonitorPlanWidget::clear()
{
    if (m_shown == m_allTable) {
        for (int k = 1; k <= m_wndNum && k <= m_tables.size(); ++k) {
            m_tables.at(k - 1)->clear();
            // The task's window is emptied along with the rows, because a table refills from the
            // task each time it is shown and the channels would come back.
            if (XMLWindow *window = m_task ? m_task->getWindow(k - 1) : nullptr)
                window->clearChannels();
        }
        return;
    }
    // A table that is not in the list gives -1 + 1 = 0, and nothing is cleared.
    const int k = m_tables.indexOf(static_cast<CMonitorPlanTable *>(m_shown)) + 1;
    if (k < 1)
        return;
    m_tables.at(k - 1)->clear();
    if (XMLWindow *window = m_task ? m_task->getWindow(k - 1) : nullptr)
        window->clearChannels();
}
