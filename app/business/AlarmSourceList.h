#pragma once

#include "ListManageBase.h"

// The alarm sources of the alarm-link entry. Not built yet: an empty list
// with the connections the business page makes.
class CAlarmSourceList : public CListManageBase
{
    Q_OBJECT
public:
    explicit CAlarmSourceList(QWidget *parent = nullptr);

signals:
    void sig_ShowCurrentAlarmLinkInfo(int row, CMyListItem *item);
    void sig_ShowAlarmPage(bool show);

public slots:
    void slot_saveAlarmSource() {}
    void slot_refreshAllAlarmList() {}
};
