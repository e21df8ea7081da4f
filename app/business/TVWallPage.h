#pragma once

#include "TVWallOption.h"

#include <QWidget>

class CTVWall;
class QPushButton;

// The TV-wall page: the wall and its Save. Decoder channel settings are not
// built yet; the layout is not kept in a file yet.
class CTVWallPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTVWallPage(QWidget *parent = nullptr);

    CTVWall *wall() const { return m_wall; }

public slots:
    void changeEditMode(EDITMODE mode);
    // Publishes the decoder map, then tells the alarm linkage page.
    void on_m_saveBtn_clicked();
    void on_m_cancelBtn_clicked() {}
    // The division a decoder reported: its monitors take it.
    void refreshDecodeScreenDiv(unsigned long decoderId);

signals:
    void updateDecorderSetting();

private:
    CTVWall *m_wall;
    QWidget *m_bottom;
    QPushButton *m_saveBtn;
    QPushButton *m_cancelBtn;
};
