#pragma once

#include "LogRecords.h"
#include "MyThread.h"
#include "controls/TitleDialog.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class QButtonGroup;
class QShowEvent;
class Ui_CAlarmNoticeWidget;
struct _DEVICE_INFO;

// The alarm and event panel: the alarm and operation entries since login on
// five tabs, each written to the log as it arrives, and a search of the log
// on the sixth. Entries arrive as registry ids on the GUI thread; a thread of
// its own trims the two lists, handing entries back to the registry.
//
// Lists and rows keep a copy of what their entry was made for (id, time,
// device, channel, type): the registry reuses a handed-back record under its
// id, and a row or node acts on its entry only while it is still that one.
class CAlarmNoticeWidget : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CAlarmNoticeWidget(QWidget *parent = nullptr);
    ~CAlarmNoticeWidget() override;

    static constexpr int kTrimThreshold = 500;
    static constexpr int kTrimCount = 250;
    static constexpr int kSearchLimit = 200;
    // The text of rows not yet handled and of handled rows, from the skin:
    // both read on the table's rows.
    static QColor UnhandledRowColour();
    static QColor HandledRowColour();

    void updateTable(int tab);
    void InsertOneAlarmToTalbe(Prompt_Info info);
    static QString GetAlarmTypeString(int type);
    static unsigned long RemoveAlarmInfo(void *panel);
    void DeleteAlarmLog();
    void DeleteOperaLog();

    // Without a caller in the program.
    bool CheckItemCount(int count);
    void DealWithRemove();
    void InsertOneSysInfo(Prompt_Info *info, char *text);

    // Fills the user list of the search bar; also after users were added or
    // deleted (the users page asks the main window).
    void ReadAllUser();
    void SearchAlarmLog();
    void SearchOperateLog();
    int FindDevice(long devId) const;

    // Lengths of the two lists, and a wait for a running trim (tests).
    int AlarmListCount();
    int SysInfoListCount();
    void WaitTrimmed() { m_removeThread.wait(); }

public slots:
    void slot_ChangeBtnSelect(int index);
    void slot_InsertOneAlarmToTalbe(long lInfoID);
    void slot_InsertOneSysInfo(long lInfoID, QString strInfo);
    void slot_CellClicked(int nRow, int nColu);

    void slot_btnSearchInfo(int ntype);
    void slot_cmgTypeChange(int index);
    void slot_cmbDevChange(int index);
    void slot_btnSearchClicked();
    void slot_addDevice(long lDevID);
    void slot_delDevice(long lDevID, long lorgID);
    void slot_UpDateDevice(long lDevID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // An operation line as listed: its entry as made, and its text.
    struct SysLine
    {
        Prompt_Info made;
        QByteArray text; // UTF-8, at most 255 bytes
    };

    QString AlarmDescription(const Prompt_Info &info) const;
    void InsertRow(const Prompt_Info &made, const QString &time, const QString &description, bool dealt);
    void InsertSysLine(const Prompt_Info &made, const QByteArray &text);
    void StartTrim();
    void FillChannels(int type);
    void ShowTip(const char *key);
    static bool TabLists(int tab, int type);
    static QString DeviceText(const _DEVICE_INFO &device);

    std::unique_ptr<Ui_CAlarmNoticeWidget> m_ui;
    QButtonGroup *m_tabGroup = nullptr;
    QButtonGroup *m_radioGroup = nullptr;
    CMyThread m_removeThread;
    QMutex m_alarmListMutex;
    QList<Prompt_Info> m_alarmList;
    QMutex m_sysInfoListMutex;
    QList<SysLine> m_sysInfoList;
    int m_curTab = 0;
    int m_searchMode = 0;
    int m_searchAlarmType = 0;
};
