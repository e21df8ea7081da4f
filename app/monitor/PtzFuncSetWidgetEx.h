#pragma once

#include "LogicMsg.h"
#include "TitleDialog.h"

#include <KQSDKRecords.h>
#include <cstdint>
#include <string>

class CEladticTitle;
class CPictureButton;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The PTZ setup dialog for every vendor family whose presets are not read
// from the device: adding and deleting presets, cruise points with their own
// dwell time, speed and position, the line-scan limits and pattern
// recording. The cruise details and the cruise query exist only for the
// families that report cruises. GUI thread (the PTZ panel brings
// acknowledgements to it there, in arrival order).
class CPtzFuncSetWidgetEx : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CPtzFuncSetWidgetEx(QWidget *parent = nullptr);
    ~CPtzFuncSetWidgetEx() override;

    int SetInfo(int pane, unsigned long devId, int channel);
    int OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response);

    void RefreshTableTouPresetInfo(int cruise);
    void InsertPresetInfoToTableTour(RQ_PRESET_INFO point);
    void DelPresetInfoInTableTour(int number, int position);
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
    void slot_OnListSelected(int row, int column);
    void slot_OnTraceValueChanged(int value);

private:
    void BuildForm();
    void translations();
    bool IsOwn(const Inner_Msg &request) const;
    Inner_Msg Request(int type) const;

    int m_pane = 0;
    uint64_t m_devId = 0;
    int m_channel = 0;
    int m_vendor = 0;
    int m_currentPosition = 0;
    std::string m_key;

    QLabel *m_lbScanPattern = nullptr;
    QLabel *m_lbLineScan = nullptr;
    CPictureButton *m_btnSetLeft = nullptr;
    CPictureButton *m_btnSetRignt = nullptr;
    QLabel *m_lbPattern = nullptr;
    CPictureButton *m_btnStartSet = nullptr;
    CPictureButton *m_btnStopSet = nullptr;
    CEladticTitle *m_lbPreset = nullptr;
    QLabel *m_lbPointNum = nullptr;
    QSpinBox *m_spinPoint = nullptr;
    QLabel *m_lbPointName = nullptr;
    QLineEdit *m_editName = nullptr;
    CPictureButton *m_btnAddPoint = nullptr;
    CPictureButton *m_btnDelPoint = nullptr;
    CEladticTitle *m_lbTour = nullptr;
    QLabel *m_lbTraceNm = nullptr;
    QSpinBox *m_spinTrace = nullptr;
    QLabel *m_lbPointNum2 = nullptr;
    QSpinBox *m_spinPoint2 = nullptr;
    QLabel *m_lbTime = nullptr;
    QLineEdit *m_editName_2 = nullptr;
    QLabel *m_lbSpeed = nullptr;
    QLineEdit *m_editSpeed = nullptr;
    QTableWidget *m_tableTrace = nullptr;
    CPictureButton *m_btnClear = nullptr;
    CPictureButton *m_btnAddPoint_2 = nullptr;
    CPictureButton *m_btnDelPoint_2 = nullptr;
};
