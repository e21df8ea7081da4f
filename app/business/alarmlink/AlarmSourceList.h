#pragma once

#include "ListManageBase.h"
#include "MyListItem.h"

#include <memory>


class XMLAlarmLink;
class XMLAlarmSource;

// The alarm sources of the logged-in user (device video channels and alarm
// inputs whose alarms are linked to actions), one row per source. The list
// works on its own copy of the store's alarm-link model, taken at each
// refresh; a removal or the linkage page's save publishes the whole copy to
// the store and writes alarmlink.xml. Each row's user pointer is the source
// it shows, owned by the working model. GUI thread.
class CAlarmSourceList : public CListManageBase
{
    Q_OBJECT
public:
    explicit CAlarmSourceList(QWidget *parent = nullptr);
    ~CAlarmSourceList() override;

    // Reached from a row's close mark.
    void removeItem(int row) override;
    // Rebuilds the rows from a fresh copy of the store's model, in key order;
    // sources of devices the store no longer holds are left out of the copy.
    void InitAllAlarmSource();
    // Removes the rows (and sources) of a device.
    void DelDevice(long deviceId);

    // The working model (for the linkage page's tests and the benchmark).
    XMLAlarmLink *WorkingModel() const { return m_model.get(); }

signals:
    // operate 0: a source just added; 1: an existing source chosen.
    void sig_ShowCurrentAlarmLinkInfo(int operate, CMyListItem *row);
    // False once the last row is gone, and before a refresh replaces the
    // model the rows point into.
    void sig_ShowAlarmPage(bool show);

public slots:
    void newItem() override;
    void slot_currentitemChanged(CMyListItem *row);
    void slot_setAlarmSource(QString text);
    void slot_removeItem(CMyListItem *row);
    void slot_saveAlarmSource();
    void slot_refreshAllAlarmList();

private:
    // The store's model := a copy of the working model, then alarmlink.xml is
    // written; a file not written is reported to the operator.
    void PublishModel();
    QString RowText(const XMLAlarmSource &source) const;
    void Tip(const char *key);

    bool m_pendingAdd = false;
    CMyListItem *m_lastSelected = nullptr;
    std::unique_ptr<XMLAlarmLink> m_model;
    // A source made by Add and not yet in the working model.
    std::unique_ptr<XMLAlarmSource> m_uncommitted;
};
