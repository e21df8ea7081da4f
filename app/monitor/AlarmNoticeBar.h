#pragma once

#include <QLabel>

// The rolling alarm ticker of the status bar. Not built yet: an empty label.
class CAlarmNoticeBar : public QLabel
{
    Q_OBJECT
public:
    explicit CAlarmNoticeBar(QWidget *parent = nullptr);

    void startRolling() {}

signals:
    void sig_mousePress();
};
