#pragma once

#include "PtzSetDialog.h"

#include "PluginCodes.h"

#include <KQSDKRecords.h>

#include <memory>
#include <optional>

class Ui_CPtzFuncSetWidgetEx;

// The PTZ setup dialog for every plug-in family whose presets are not read
// from the device: adding and deleting presets, cruise points with their own
// dwell time, speed and position, the line-scan limits and pattern
// recording. The cruise details and the cruise query exist only for the
// families that report cruises. GUI thread (the PTZ panel brings
// acknowledgements to it there, in arrival order).
class CPtzFuncSetWidgetEx : public CPtzSetDialog
{
    Q_OBJECT
public:
    explicit CPtzFuncSetWidgetEx(QWidget *parent = nullptr);
    ~CPtzFuncSetWidgetEx() override;

    int SetInfo(int pane, unsigned long devId, int channel);

    void RefreshTableTouPresetInfo(int cruise) override;
    void InsertPresetInfoToTableTour(RQ_PRESET_INFO point);
    void DelPresetInfoInTableTour(int number, int position);

public slots:
    void slot_OnBtnAddpoint();
    void slot_OnBtnAddTracepoint();
    void slot_OnBtnDelTracepoint();
    void slot_OnListSelected(int row, int column);
    void slot_OnTraceValueChanged(int value);

private:
    void OnCruisePointAdded(const CruisePoint &point) override;
    void OnCruisePointDeleted(int preset, int64_t position) override;
    void translations();

    std::unique_ptr<Ui_CPtzFuncSetWidgetEx> m_ui;
    std::optional<PluginFamily> m_family;
    int m_currentPosition = 0;
};
