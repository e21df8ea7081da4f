#pragma once

#include "RollingPool.h"

#include <QString>
#include <QWidget>

class QLabel;
class CRollingSubtitles;

// The alarm ticker of the status bar: an icon, a caption and a strip that
// rolls the latest alarm and operation notices in turn, one per run. A left
// press on the caption or the strip asks for the alarm panel. GUI thread.
class CAlarmNoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmNoticeBar(QWidget *parent = nullptr);

    void startRolling();
    void InsertOneAlarm(const Prompt_Info *entry, const QString &text);
    STATICITEM *GetNextItem() { return m_pool.GetNextItem(); }

signals:
    void sig_mousePress();

public slots:
    // Ids of entries of the prompt registry; an unknown id stores nothing.
    void slot_InsertOneAlarmToTalbe(long lInfoID);
    void slot_InsertOneOperatetoTalbe(long lInfoID, QString strInfo);
    void slot_nextItem();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CRollingPool m_pool{CRollingPool::kDefaultCapacity};
    QLabel *m_lbIcon;
    QLabel *m_lbNotice;
    CRollingSubtitles *m_rolling;
};
