#pragma once

#include "XType.h"

#include <ConfigCodes.h>

#include <QStringList>
#include <QWidget>

#include <bitset>
#include <map>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace wdconf {

constexpr int kConfChannelFlags = 32;
// Entries of the widest per-channel record (the record schedules).
constexpr int kConfReadEntries = 64;
// A save refused because its entry was not read since the last refresh.
constexpr int kConfResultNotRead = -3;

// The base of every configuration page: one command code, one record buffer
// the page owns, the channel bookkeeping, and controls bound to record
// fields. Fetch and save go through the window's host callbacks and report
// to the operator through the library's message box. Every record a page
// reads or writes passes through FetchRecord and SaveRecord, so that no page
// ever sends an entry whose read did not succeed since the last refresh: the
// device would get the buffer's zeros or stale values in place of its own.
// GUI thread.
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

    // Whether the entry (a channel, or -1 for the whole record) of code was
    // read since the last refresh.
    bool EntryRead(long code, int channel) const;
    // The operator's name of an entry of code: "Channel 3", or for -1 the
    // page's title.
    virtual QString EntryName(long code, int channel) const;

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

    // The start of a form page's InitUi: the base's, the page's title, its
    // form under the title (once) and its texts.
    void InitFormPage(const char *titleKey, QWidget *form);
    // The device's local channels: its channels less its digital ones.
    static int LocalChannels();
    // Appends "Channel1" to "Channel<count>" (item data 0 to count - 1) and,
    // with all and at least one channel, "All" (item data count).
    static void AddChannelItems(QComboBox *list, int count, bool all);
    // A read of a page of local channels: without any, the operator is told
    // so when the read was asked for, and the page is shown.
    void GetLocalChannelConfig(int nType, bool hasChannels);
    // Whether a save of a page of local channels may go on: there is one
    // (else the operator is told there is none) and the entry may be saved.
    bool LocalSaveAllowed(bool hasChannels);

    // Reads a record through the host. The read state of the entry follows:
    // set when the read succeeds (reading -1 reads every channel), cleared
    // when it fails (a failed read of one channel clears the whole
    // record's too). A page that reads into a scratch buffer, so that a
    // failed read leaves its record as read before, keeps the earlier read.
    enum class OnFailure { Forget, KeepEarlierRead };
    int FetchRecord(long code, int channel, void *input, void *output, unsigned long length = 0,
                    OnFailure onFailure = OnFailure::Forget);
    // Sends a record through the host when its entry was read since the
    // last refresh: of code itself, or of readCode for a change built from
    // another code's record (the users' changes from their list). Otherwise
    // the operator is told which entry could not be read, nothing is sent,
    // and the result is kConfResultNotRead.
    int SaveRecord(long code, int channel, void *record, unsigned long length = 0, long readCode = -1);
    // Sends a device command that carries no record of the device's (the
    // log's clearing, code 32): it overwrites nothing that was read. The
    // record is the code's, as the host lends it; its bytes are not sent.
    int SendCommand(long code, void *record);
    // True when the entry may be saved; else tells the operator and is false.
    bool SaveAllowed(long code, int channel, long readCode = -1);
    // Forgets every read: the next save of any entry needs a new read.
    void ForgetReads();
    // The message key for a failed exchange: the host's busy answer has its
    // own, any other failure gets failKey.
    static const char *FailureKey(int result, const char *failKey);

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
    // The length the base's fetch and save pass the host (the record's size
    // for a code whose record comes in more than one size).
    unsigned long m_nLength = 0;

private:
    struct ReadState {
        bool whole = false;
        std::bitset<kConfReadEntries> entries;
    };
    std::map<long, ReadState> m_reads;
};

} // namespace wdconf
