#pragma once

#include "PtzSetDialog.h"

#include <KQSDKRecords.h>

#include <memory>

class QWidget;
class Ui_CPtzFunctionSetWidget;

// The PTZ setup dialog for devices whose presets are read from the device:
// the preset list, the cruises as lists of presets, the line-scan limits and
// pattern recording of the channel a live pane shows. Changes are requests
// to the logic; the lists come from the store's caches and follow the
// acknowledgements of the dialog's own requests. GUI thread (the PTZ panel
// brings acknowledgements to it there, in arrival order).
class CPtzFunctionSetWidget : public CPtzSetDialog
{
    Q_OBJECT
public:
    explicit CPtzFunctionSetWidget(QWidget *parent = nullptr);
    ~CPtzFunctionSetWidget() override;

    int SetInfo(int pane, unsigned long devId, int channel);

    void RefreshPresetInfo(long devId, int channel);
    void InsertPresertInfo(RQ_PRESET_INFO preset);
    void DelPresetInfo(int number);
    void RefreshTableTouPresetInfo(int cruise) override;
    void InsertPresetInfoToTableTour(RQ_PRESET_INFO preset);
    void DelPresetInfoInTableTour(int number, int position);
    void ClearListPoint();
    void ClearCmbPoint();

public slots:
    void slot_OnBtnAddpoint();
    void slot_OnBtnAddTracepoint();
    void slot_OnBtnDelTracepoint();
    void slot_OnTraceValueChanged(int value);
    void slot_OnTablePointListSel(int row, int column);
    void slot_OnBtnPreset();
    void slot_OnBtnTour();

private:
    void OnPresetsRead(int64_t devId, int channel) override;
    void OnPresetAdded(const RQ_PRESET_INFO &preset) override;
    void OnPresetDeleted(int preset) override;
    void OnCruisePointAdded(const CruisePoint &point) override;
    void OnCruisePointDeleted(int preset, int64_t position) override;
    void translations();
    void ShowPresetPage();

    std::unique_ptr<Ui_CPtzFunctionSetWidget> m_ui;
};
