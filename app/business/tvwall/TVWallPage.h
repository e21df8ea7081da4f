#pragma once

#include "TVWallOption.h"

#include <QWidget>

class CTVWall;
class QPushButton;

// The TV-wall page: the wall, read from the operator's TVWall.xml when the
// page is built, and its Save. Decoder channel settings are not built yet.
class CTVWallPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTVWallPage(QWidget *parent = nullptr);

    CTVWall *wall() const { return m_wall; }
    // The layout file of the logged-in operator; empty without one.
    static QString wallFilePath();

public slots:
    void changeEditMode(EDITMODE mode);
    // With the decoder-control right: writes the layout file (a failure is
    // shown and the edits stay), publishes the decoder map, logs the save
    // and tells the alarm linkage page.
    void on_m_saveBtn_clicked();
    void on_m_cancelBtn_clicked() {}
    // The division a decoder reported: its monitors take it.
    void refreshDecodeScreenDiv(unsigned long decoderId);

signals:
    void updateDecorderSetting();

private:
    void ShowTip(const char *key);

    CTVWall *m_wall;
    QWidget *m_bottom;
    QPushButton *m_saveBtn;
    QPushButton *m_cancelBtn;
};
