#pragma once

#include <QWidget>

#include <memory>

class Ui_CToolsMoreWidget;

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
    ~CToolsMoreWidget() override;

    void RefreshChannelPage(int pane);
    void translations();
    const Ui_CToolsMoreWidget &Form() const { return *m_ui; }

signals:
    void sig_showAlarmViewPane();

public slots:
    void slot_ShowEmap();
    void slot_ShowAlarmViewPane();
    void slot_ChangeStoragePlan(bool);
    void slot_ChangeBackUpBtn();

private:
    QWidget *MainWindow() const;

    std::unique_ptr<Ui_CToolsMoreWidget> m_ui;
    QWidget *m_main = nullptr;
};
