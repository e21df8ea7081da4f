#pragma once

#include <QString>
#include <QWidget>

// The alarm and event panel. Not built yet: a hidden window that hands every
// row it is given back to the registry.
class CAlarmNoticeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmNoticeWidget(QWidget *parent = nullptr);

public slots:
    void slot_addDevice(long) {}
    void slot_delDevice(long, long) {}
    void slot_UpDateDevice(long) {}
    void slot_InsertAlarmInfo(long rowId);
    void slot_InsertOperateInfo(long rowId, QString text);
};
