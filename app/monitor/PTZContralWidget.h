#pragma once

#include "LogicMsg.h"
#include "PluginCodes.h"

#include <KQSDKRecords.h>
#include <QFrame>

#include <memory>

class CPtzFuncSetWidgetEx;
class CPtzFunctionSetWidget;
class Ui_PTZContralWidget;

// The PTZ section of the live page's right-hand panel: the direction pad,
// zoom, focus and iris, speed, preset call, cruise, line scan, pattern, light
// and wiper, and the button that opens a setup dialog. Every press becomes a
// PTZ command of the monitor handle for the active live pane; the toggles
// show the channel's PTZ station as the store records it.
//
// GUI thread, except OnLogicMsgAck, which the application message thread
// calls: it copies the messages and applies them on the GUI thread, in the
// order they arrive.
class PTZContralWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PTZContralWidget(QWidget *parent = nullptr);
    ~PTZContralWidget() override;

    // Brings the controls in line with a live pane.
    void RefreshPtzPage(int pane);
    // Answers 252-261: (kept request, answer). Any thread.
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response);
    // The preset selector's texts for a pane; query allows asking the device
    // when the channel's presets are not cached.
    void RefreshPresetTourCombox(int pane, bool query);
    void InsertPresertInfo(RQ_PRESET_INFO preset);
    void EnableWindow(bool enable, PluginFamily vendorFamily);

    void GetSpeedValue(int &value);
    void GetPointValue(int &value);
    void GetCruiseValue(int &value);

    CPtzFunctionSetWidget *FunctionSetWidget() const { return m_funcSet; }
    CPtzFuncSetWidgetEx *FuncSetWidgetEx() const { return m_funcSetEx; }

public slots:
    void slot_btnClicked(int command, int action);
    void slot_btnConfig();
    void slot_SpeedValueChange(int value);
    void slot_PointValueChange(int index);
    void slot_CruiseValueChange(int index);

private:
    // What the form takes from the skin, and the form's connections.
    void DressForm();
    void SetTexts();
    void InitAllValue();
    // After an answer for a channel: the toggles show its station, and the
    // preset selector is refreshed when the active pane shows it.
    void ShowStationOf(int64_t devId, int channel);
    void RefreshPresetsOf(int64_t devId, int channel);
    // Checks the toggle that a station kind names and unchecks the others.
    void ShowStationKind(int kind);
    void ResetPresetTexts();

    std::unique_ptr<Ui_PTZContralWidget> m_ui;
    CPtzFunctionSetWidget *m_funcSet = nullptr;
    CPtzFuncSetWidgetEx *m_funcSetEx = nullptr;
};
