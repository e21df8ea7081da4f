#pragma once

#include <QWidget>

#include <memory>

class CMyDeviceListModeModel;
class QTreeView;
class Ui_CTVWallOption;

// The mode of the TV-wall page. Any value other than EDITMODE_TVWALL counts
// as monitor-plan mode, so the type holds every int.
enum EDITMODE : int {
    EDITMODE_TVWALL = 0,      // the wall layout and decoder placement
    EDITMODE_MONITORPLAN = 1, // the sources and tours of the decoder channels
};

// The TV-wall selector of the business page: the two mode buttons and the
// device tree to drag from (decoders in wall editing, encoders with their
// channels in monitor-plan mode).
class CTVWallOption : public QWidget
{
    Q_OBJECT
public:
    explicit CTVWallOption(QWidget *parent = nullptr);
    ~CTVWallOption() override;

    QTreeView *deviceTree() const;
    CMyDeviceListModeModel *decoderModel() const { return m_decoderModel; }
    CMyDeviceListModeModel *deviceModel() const { return m_deviceModel; }

signals:
    void editModeChanged(EDITMODE mode);

private slots:
    void on_m_TVWallEditModeBtn_clicked();
    void on_m_MonitorPlanModeBtn_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui_CTVWallOption> m_ui;
    CMyDeviceListModeModel *m_decoderModel;
    CMyDeviceListModeModel *m_deviceModel;
};
