#pragma once

#include "MyListItem.h"

#include <QModelIndex>
#include <QWidget>

#include <cstdint>
#include <memory>

class Ui_CAlarmLinkagePage;
class XMLAlarmSource;
class XMLAlarmType;
struct XMLAlarmPolicy;

// The linkage of one alarm source, per alarm type: notice options, recording,
// and up to nine policies (a target channel in its own alarm pane, with a
// stay time, a preset and a TV-wall decoder channel). Edits go to a working
// copy of the source; Save copies it back into the source list's model and
// asks the list to publish it; Cancel throws the edits away. Targets are
// added by double-clicking the shared device tree. GUI thread.
class CAlarmLinkagePage : public QWidget
{
    Q_OBJECT
public:
    enum EmOperate { OPERATE_ADD = 0, OPERATE_EDIT = 1 };

    explicit CAlarmLinkagePage(QWidget *parent = nullptr);
    ~CAlarmLinkagePage() override;

    void ShowPage(EmOperate operate);
    void RemoveAllTableRow();
    void ResetAllUIControl();

signals:
    void sig_saveAlarmSource();
    // 4 asks the main window to restart the backup program.
    void sig_sendBackProgressInfo(int command);

public slots:
    void slot_ShowCurrentAlarmLinkInfo(int operate, CMyListItem *row);
    void slot_ShowAlarmPage(bool show);
    // Reloads the decoder choice.
    void slot_updateDecoder();

private slots:
    void slot_AlarmTypeChanged(int index);
    void slot_selectAlarmTypeChanged(int index);
    void slot_CellClicked(int row, int column);
    void slot_ClickDeviceTree(const QModelIndex &index);
    void slot_DbClickDeviceTree(const QModelIndex &index);
    void slot_btnAdd();
    void slot_DelbtnClicked();
    void slot_stateChanged();
    void slot_btnSave();
    void slot_btnCancel();
    void slot_wndnoChanged(int index);
    void slot_stayTimeChanged(const QString &text);
    void slot_presetChanged(int index);
    void slot_decoderChanged(int index);
    void slot_decoderActived(int index);
    void slot_decoderChannelChanged(int index);

private:
    // The clicked tree row's values, kept instead of the model's record.
    struct TreeNodeValues
    {
        int kind = -1; // 0 group, 1 device, 2 channel
        int64_t id = 0;
        int channel = 0;
    };

    void InitUiText();
    void InitAllCombox();
    void OEMInterFaceTweaks();
    bool CheckLinkVideoData(int unused);
    void InsertXMLPolicyToTableWidget(const QString &deviceText, const XMLAlarmPolicy &policy);
    void GetBeforeTimeCombox(int &seconds) const;
    void GetAfterTimeCombox(int &seconds) const;
    void SetBeforeTimeCombox(int seconds);
    void SetAftertTimeCombox(int seconds);
    // The current row's policy into out; false when there is none to edit.
    bool CurrentPolicy(XMLAlarmPolicy &out) const;
    void StorePolicy(const XMLAlarmPolicy &policy);
    QString DecoderText(const XMLAlarmPolicy &policy) const;
    void Tip(const char *key);

    std::unique_ptr<Ui_CAlarmLinkagePage> m_ui;

    // The source shown (owned by the source list's working model), its
    // working copy, and the settings of the chosen alarm type in the copy.
    XMLAlarmSource *m_source = nullptr;
    std::unique_ptr<XMLAlarmSource> m_workCopy;
    XMLAlarmType *m_current = nullptr;
    TreeNodeValues m_node;
    int m_currentRow = -1;
    int m_shown = 0;
};
