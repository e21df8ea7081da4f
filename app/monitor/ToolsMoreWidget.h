#pragma once

#include <QWidget>

class CPictureButton;
class QGridLayout;
class QLabel;
class QToolButton;

// The more page of the tools section: the e-map and alarm-video buttons, and
// two hidden rows that keep their state all the same (the timed-recording
// toggle follows the backup state, the SVAC button the active pane).
// GUI thread.
class CToolsMoreWidget : public QWidget
{
    Q_OBJECT
public:
    // parent: the tools widget; mainWindow: where the page looks for the
    // main window's interfaces (HostOf), given since the page may be made
    // before it is placed.
    explicit CToolsMoreWidget(QWidget *parent = nullptr, QWidget *mainWindow = nullptr);

    void RefreshChannelPage(int pane);
    void translations();

    QWidget *layoutWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_lbEMap = nullptr;
    QToolButton *m_btnEmap = nullptr;
    QLabel *m_lbAlarmLink = nullptr;
    QToolButton *m_btnAlarm = nullptr;
    QLabel *m_lbRdPlan = nullptr;
    CPictureButton *m_btnStoragePlan = nullptr;
    QLabel *m_lbSVAC = nullptr;
    QToolButton *m_btnShowType = nullptr;

signals:
    void sig_showAlarmViewPane();

public slots:
    void slot_ShowEmap();
    void slot_ShowAlarmViewPane();
    void slot_ChangeStoragePlan(bool);
    void slot_ChangeBackUpBtn();

private:
    QWidget *MainWindow() const;

    QWidget *m_main = nullptr;
};
