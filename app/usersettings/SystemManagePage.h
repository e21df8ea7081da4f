#pragma once

#include "SystemConfig.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QScrollArea;
class Ui_CSystemManagePage;

// The system settings page behind the main window's system tab: the client's
// settings in five collapsible sections, refilled from the store's settings
// on every show. OK applies the controls to the store in one call (which
// writes the global and the operator's Config.ini), then asks whether to
// restart the application (language and server changes) and the backup
// program (its settings). Every operator may open it; only the manager
// changes the global keys, which others see disabled. Restart asks, then
// restarts the application. It reaches the main window (its parent) through
// IUserSettingsHost for the restart and IBackupControlHost for the backup
// program. GUI thread.
class CSystemManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CSystemManagePage(QWidget *parent = nullptr);
    ~CSystemManagePage() override;

    // Store's settings -> controls.
    void initSettings();
    // Controls -> the settings to apply (kept until OK hands them to the
    // store); sets the change flags.
    void applySettings();
    // Form preparation and texts.
    void setupUI();
    void translations();

signals:
    // 4: restart the backup program.
    void sig_sendBackProgressInfo(int command);

public slots:
    void on_m_btnOK_clicked();
    void on_m_cmblanguage_currentIndexChanged(int index);
    void on_m_btnRestart_clicked();
    void slot_OnBtnChangeArsp();
    void slot_OnVVP2PServerAddrChanged();
    void slot_OnVVP2PKeyChanged();
    void slot_OnSetCheckTimeEnable(bool enable);
    void on_m_leHandleRdPath_textChanged(const QString &path);
    void on_m_btnPicturePreview_clicked();
    void on_m_btnHandlePreview_clicked();
    void on_m_btnRomotePreview_clicked();
    void on_m_btnBackupRd_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Sets the limit's maximum (GiB) and the total label from the volume of
    // path; false when the volume cannot be read.
    bool CheckCapacity(const QString &path);
    void PickDirectory(class QLineEdit *field);
    // Asks the main window to close for a restart; ask: its question first.
    void RestartApplication(bool ask);

    std::unique_ptr<Ui_CSystemManagePage> m_ui;
    QScrollArea *m_scrollArea = nullptr;
    QButtonGroup *m_picTypeGroup = nullptr;
    QButtonGroup *m_recordTypeGroup = nullptr;
    SYSTEM_CONFIG m_pending;
    int m_langIndex = -1;
    bool m_bLangChanged = false;
    bool m_bRecordPlanChanged = false;
    bool m_bBackupChanged = false;
    bool m_bArspChanged = false;
    bool m_bArspEditing = false;
    bool m_bP2PChanged = false;
    bool m_bP2PAddrEditing = false;
    bool m_bP2PKeyEditing = false;
};
