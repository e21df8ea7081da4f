#pragma once

#include "LogicMsg.h"
#include "TitleDialog.h"

#include <KQSDKRecords.h>
#include <cstdint>
#include <string>

class CEladticTitle;
class CPictureButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QWidget;

// The PTZ setup dialog for devices whose presets are read from the device:
// the preset list, the cruises as lists of presets, the line-scan limits and
// pattern recording of the channel a live pane shows. Changes are requests
// to the logic; the lists come from the store's caches and follow the
// acknowledgements of the dialog's own requests. GUI thread (the PTZ panel
// brings acknowledgements to it there, in arrival order).
class CPtzFunctionSetWidget : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CPtzFunctionSetWidget(QWidget *parent = nullptr);
    ~CPtzFunctionSetWidget() override;

    int SetInfo(int pane, unsigned long devId, int channel);
    int OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response);

    void RefreshPresetInfo(long devId, int channel);
    void InsertPresertInfo(RQ_PRESET_INFO preset);
    void DelPresetInfo(int number);
    void RefreshTableTouPresetInfo(int cruise);
    void InsertPresetInfoToTableTour(RQ_PRESET_INFO preset);
    void DelPresetInfoInTableTour(int number, int position);
    void ClearListPoint();
    void ClearCmbPoint();
    void ClearListTour();

signals:
    void sig_btnClicked(int nCommand, int action);

public slots:
    void slot_OnbtnSetLeft();
    void slot_OnBtnSetRight();
    void slot_OnBtnStartSet();
    void slot_OnBtnStopSet();
    void slot_OnBtnAddpoint();
    void slot_OnBtnDelpoint();
    void slot_OnBtnAddTracepoint();
    void slot_OnBtnDelTracepoint();
    void slot_OnBtnClearTrace();
    void slot_OnTraceValueChanged(int value);
    void slot_OnTablePointListSel(int row, int column);
    void slot_OnBtnPreset();
    void slot_OnBtnTour();

private:
    void BuildForm();
    void translations();
    void ShowPresetPage();
    bool IsOwn(const Inner_Msg &request) const;
    Inner_Msg Request(int type) const;

    int m_pane = 0;
    uint64_t m_devId = 0;
    int m_channel = 0;
    std::string m_key;

    QWidget *m_back = nullptr;
    QLabel *m_lbScanPattern = nullptr;
    QLabel *m_lbLineScan = nullptr;
    CPictureButton *m_btnSetLeft = nullptr;
    CPictureButton *m_btnSetRignt = nullptr;
    QLabel *m_lbPattern = nullptr;
    CPictureButton *m_btnStartSet = nullptr;
    CPictureButton *m_btnStopSet = nullptr;
    CEladticTitle *m_lbPreset = nullptr;
    QWidget *m_widgetPreset = nullptr;
    QLabel *m_lbPointNum = nullptr;
    QSpinBox *m_spinPoint = nullptr;
    QLabel *m_lbPointName = nullptr;
    QLineEdit *m_editName = nullptr;
    CPictureButton *m_btnAddPoint = nullptr;
    QLabel *m_lbSpeed = nullptr;
    QSpinBox *m_spinSpeed = nullptr;
    QLabel *m_lbTime = nullptr;
    QSpinBox *m_spinTime = nullptr;
    CPictureButton *m_btnDelPoint = nullptr;
    QTableWidget *m_tablePoint = nullptr;
    CEladticTitle *m_lbTour = nullptr;
    QWidget *m_widgetTrace = nullptr;
    QLabel *m_lbTraceNm = nullptr;
    QSpinBox *m_spinTrace = nullptr;
    QLabel *m_lbPointNum2 = nullptr;
    QComboBox *m_cmbPointNum = nullptr;
    CPictureButton *m_btnClear = nullptr;
    CPictureButton *m_btnAddPoint_2 = nullptr;
    CPictureButton *m_btnDelPoint_2 = nullptr;
    QTableWidget *m_tableTrace = nullptr;
};
