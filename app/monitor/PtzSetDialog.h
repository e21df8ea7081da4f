#pragma once

#include "LogicMsg.h"
#include "MonitorHandle.h"
#include "PictureButton.h"
#include "controls/TitleDialog.h"

#include <KQSDKRecords.h>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>
#include <string>

class CEladticTitle;
class QFrame;
class QLabel;
class QLineEdit;
class QTableWidget;

// What both PTZ setup dialogs share: the pane, device and channel they were
// opened for, the line-scan and pattern buttons, the preset delete and
// cruise clear requests, the matching of acknowledgements to the dialog's
// own requests, and the controls both forms have. Each dialog has its own
// form around these controls. GUI thread.
class CPtzSetDialog : public CTitleDialog {
    Q_OBJECT
public:
    void ClearListTour();
    // Fills the cruise table with that cruise of the store's cache.
    virtual void RefreshTableTouPresetInfo(int cruise) = 0;
    // An acknowledgement of one of the dialog's own requests that succeeded
    // updates the dialog; any other is passed over. Always 0.
    int OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response);
    // Whether the dialog serves that pane's channel.
    bool Serves(int pane, uint64_t devId, int channel) const
    {
        return m_pane == pane && m_devId == devId && m_channel == channel;
    }

signals:
    void sig_btnClicked(int nCommand, int action);

public slots:
    void slot_OnbtnSetLeft();
    void slot_OnBtnSetRight();
    void slot_OnBtnStartSet();
    void slot_OnBtnStopSet();
    void slot_OnBtnDelpoint();
    void slot_OnBtnClearTrace();

protected:
    explicit CPtzSetDialog(QWidget *parent);
    ~CPtzSetDialog() override;

    // Sets the form up in the dialog's body, takes the controls both forms
    // have by their names in it, and gives them what they take from the
    // skin: the pop-up background of the form's frame and the buttons'
    // pictures.
    template <class Form>
    void SetUpForm(Form &form)
    {
        auto *back = new QWidget(this);
        form.setupUi(back);
        bodyLayout()->addWidget(back);
        m_lbScanPattern = form.m_lbScanPattern;
        m_lbLineScan = form.m_lbLineScan;
        m_btnSetLeft = form.m_btnSetLeft;
        m_btnSetRignt = form.m_btnSetRignt;
        m_lbPattern = form.m_lbPattern;
        m_btnStartSet = form.m_btnStartSet;
        m_btnStopSet = form.m_btnStopSet;
        m_lbPreset = form.m_lbPreset;
        m_lbPointNum = form.m_lbPointNum;
        m_spinPoint = form.m_spinPoint;
        m_lbPointName = form.m_lbPointName;
        m_editName = form.m_editName;
        m_btnAddPoint = form.m_btnAddPoint;
        m_btnDelPoint = form.m_btnDelPoint;
        m_lbSpeed = form.m_lbSpeed;
        m_lbTime = form.m_lbTime;
        m_lbTour = form.m_lbTour;
        m_lbTraceNm = form.m_lbTraceNm;
        m_spinTrace = form.m_spinTrace;
        m_lbPointNum2 = form.m_lbPointNum2;
        m_btnClear = form.m_btnClear;
        m_btnAddPoint_2 = form.m_btnAddPoint_2;
        m_btnDelPoint_2 = form.m_btnDelPoint_2;
        m_tableTrace = form.m_tableTrace;
        DressShared(form.frame);
    }
    // After the form: window flags, texts and the shared connections. The
    // dialog starts hidden.
    void FinishSetup();
    // Connects the controls to the slots each dialog has of its own.
    template <class Dialog>
    void ConnectOwnSlots(Dialog *dialog)
    {
        connect(m_btnAddPoint, &QAbstractButton::clicked, dialog, &Dialog::slot_OnBtnAddpoint);
        connect(m_btnAddPoint_2, &QAbstractButton::clicked, dialog, &Dialog::slot_OnBtnAddTracepoint);
        connect(m_btnDelPoint_2, &QAbstractButton::clicked, dialog, &Dialog::slot_OnBtnDelTracepoint);
        connect(m_spinTrace, &QSpinBox::valueChanged, dialog, &Dialog::slot_OnTraceValueChanged);
    }

    void SetTarget(int pane, uint64_t devId, int channel);
    // The pane's channel as the dialog's requests name it.
    CMonitorHandle::PtzChannel Target() const;
    // Asks for the channel's presets or cruises (MSG_QUERY_DEV_POINT or
    // MSG_QUERY_DEV_CRUISE).
    void Ask(int type);
    // Empties the cruise table and copies that cruise from the store's cache.
    std::unique_ptr<RQ_TOUR_INFO> TakeCruise(int cruise);
    // Asks for the preset of m_spinPoint and m_editName to be stored.
    void AddPreset(int speed, int dwell);
    // A cruise point as the dialog's request gave it; dwell, speed and
    // position are 0 for the families that take none.
    struct CruisePoint {
        int preset = 0;
        int64_t dwell = 0;
        int64_t speed = 0;
        int64_t position = 0;
    };
    // The dialog's own handling of its requests that succeeded, for the
    // channel it serves (cruise changes: for the cruise shown); a cleared
    // cruise is the base's. A dialog without a preset list passes over the
    // preset answers.
    virtual void OnPresetsRead(int64_t /*devId*/, int /*channel*/) { }
    virtual void OnPresetAdded(const RQ_PRESET_INFO & /*preset*/) { }
    virtual void OnPresetDeleted(int /*preset*/) { }
    virtual void OnCruisePointAdded(const CruisePoint &point) = 0;
    virtual void OnCruisePointDeleted(int preset, int64_t position) = 0;

    int m_pane = 0;
    uint64_t m_devId = 0;
    int m_channel = 0;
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
    QLabel *m_lbSpeed = nullptr;
    QLabel *m_lbTime = nullptr;
    CEladticTitle *m_lbTour = nullptr;
    QLabel *m_lbTraceNm = nullptr;
    QSpinBox *m_spinTrace = nullptr;
    QLabel *m_lbPointNum2 = nullptr;
    CPictureButton *m_btnClear = nullptr;
    CPictureButton *m_btnAddPoint_2 = nullptr;
    CPictureButton *m_btnDelPoint_2 = nullptr;
    QTableWidget *m_tableTrace = nullptr;

private:
    void DressShared(QFrame *frame);
    void TranslateShared();
};
