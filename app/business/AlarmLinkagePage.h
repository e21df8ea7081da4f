#pragma once

#include <QWidget>

class CMyListItem;

// The alarm linkage page. Not built yet: an empty page with the connections
// the business page makes.
class CAlarmLinkagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmLinkagePage(QWidget *parent = nullptr);

signals:
    void sig_saveAlarmSource();

public slots:
    void slot_ShowCurrentAlarmLinkInfo(int, CMyListItem *) { show(); }
    void slot_ShowAlarmPage(bool visible) { setVisible(visible); }
    void slot_updateDecoder() {}
};
