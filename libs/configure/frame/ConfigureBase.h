#pragma once

#include "XType.h"

#include <QStringList>
#include <QWidget>

#include <map>

class QLabel;
class QVBoxLayout;

namespace wdconf {

constexpr int kConfChannelFlags = 32;

// The base of every configuration page: one command code, one record buffer
// the page owns, the channel bookkeeping, and controls bound to record
// fields. Fetch and save go through the window's host callbacks and report
// to the operator through the library's message box. GUI thread.
class CConfigureBase : public QWidget {
    Q_OBJECT
public:
    explicit CConfigureBase(QWidget *parent = nullptr);
    ~CConfigureBase() override;

public slots:
    // nType 1: always read; 0: read only until a read has succeeded; any
    // other value: no read. Then asks the window to show the page.
    virtual void slot_GetDevConfig(int nType);
    // Forced read.
    virtual void slot_GetDevConfig();
    virtual void slot_SetDevConfig();

public:
    virtual void UpdatePages();
    virtual void Translate() {}
    virtual void InitUi();
    virtual void InitCtrl() {}
    virtual bool SetParamToWnd();
    virtual bool SetWndToParam();
    virtual bool SetWndToParam(long control);

    void UnInit();
    void SetWndTitle(const QString &title);
    // The index of the page's all-channels entry: the channel count for its code.
    int ChannelCount() const;
    bool IsChannelAll() const;
    static bool IsOneChannelSel(const unsigned char *flags);
    static bool IsAllChannelSel(const unsigned char *flags, int n);

    bool AddCtrXType(long control, int kind, void *field, int type, int length, void *further, int reserved,
                     void *defaults, int defaultCount);
    bool AddCtrXType(long control, int kind, void *field, int type, void *defaults, int defaultCount);
    void DelCtrXType(long control);
    void DelAllCtrXType();
    bool SetValue(long control, _SAutoSetValue *entry);
    bool GetValue(long control, _SAutoSetValue *entry);
    const _SAutoSetValue *Binding(long control) const;

    bool InitComBox(long control, QStringList texts, int unused, int current, unsigned long const *data);
    bool RemoveAll(long control);
    bool SetComBoxSelect(long control, unsigned long data);
    bool SetComBoxSelect(long control, QString text);
    long long GetComBoxItemData(long control);
    QString GetComboxString(long control);
    bool SetEditVale(long control, QString const &text);
    QString GetEditValue(long control);
    bool SetSpinBoxData(long control, int value);
    int GetSpinBoxData(long control);
    bool SetCheckBox(long control, bool checked);
    bool GetCheckBox(long control);
    bool SetPushBtnCheck(long control, bool checked);
    bool GetPushBtnCheck(long control);
    bool SetButtonGroup(long control, int id);
    int GetButtonGroupSelID(long control);

    int CommandCode() const { return m_nCmd; }
    int LastResult() const { return m_nLastResult; }
    bool IsLoaded() const { return m_bLoaded; }
    const unsigned char *ChannelLoaded() const { return m_channelLoaded; }
    QLabel *TitleLabel() const { return m_titleWidget; }

signals:
    void sig_ActiveRightWnd(QWidget *page);

protected:
    // -1 for the all-channels entry or no selection, else the selected index.
    int RequestChannel() const;

    std::map<long, _SAutoSetValue *> m_mapCtrl;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *m_titleWidget = nullptr;
    void *m_pParam = nullptr;
    void *m_pInput = nullptr;
    int m_nCmd = 0;
    int m_nSelChannel = -1;
    bool m_bLoaded = false;
    int m_nLastResult = 0;
    unsigned char m_channelLoaded[kConfChannelFlags] = {};
};

} // namespace wdconf
