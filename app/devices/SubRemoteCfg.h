#pragma once

#include "AppReceivers.h"
#include "ReceivedCalls.h"

#include <QWidget>

#include <cstddef>
#include <memory>

// The host's form: no children, only the names the style sheets see.
class Ui_CSubRemoteCfg;

// The page that hosts the remote configuration window of libConfigure for one
// device. The library reads and writes records only through the two callbacks
// registered here: code 0 (the device summary) is answered from the store;
// every other code becomes request 262 (get) or 263 (save) to the logic, and
// the caller waits for the answer.
//
// The logic works on the host's copy of the caller's record, sized by the
// record table below, and a timely answer copies it back whole; a code
// without a row is refused, and a code with records of several sizes takes
// the one the caller's length names. One request runs at a time, from any
// thread; the GUI thread waits for its turn and its answer in a nested
// event loop (painting, timers and queued calls go on, input waits), and a
// request without a turn within its bound is not sent
// (CONFIGURE_RESULT_BUSY). A call made from inside a wait returns -1. Every
// wait is bounded, and the GUI thread's ends as the application leaves its
// event loops. The callbacks refuse an operator without the
// device-management right. Destroying the host ends every wait with -1,
// then closes the library.
class CSubRemoteCfg : public QWidget, public IRemoteConfigReceiver
{
    Q_OBJECT
public:
    explicit CSubRemoteCfg(QWidget *parent = nullptr);
    ~CSubRemoteCfg() override;

    // Selects the device and refreshes the library for it.
    void SetCurDevID(unsigned long devId);
    unsigned long CurDevID() const;
    // Shows the host and places (or hides) the library's window; a device
    // whose general record its refresh could not read stays hidden.
    void ShowConfig(bool show);

    // The callbacks registered in the library; user is the host's address.
    static int GetParmBackCallFunc(long code, int channel, void *in, void *out, unsigned long user,
                                   unsigned long length);
    static int SaveParmBackCallFunc(long code, int channel, void *record, unsigned long user, unsigned long length);
    // The library's cancel: the requests other threads made so far end at
    // once with -1; the logic's copies stay until it answers them.
    static int CancelBackCallFunc(unsigned long user);
    void CancelOtherThreads();
    int GetParamConfigure(long code, int channel, void *in, void *out, unsigned long length);
    int SetParamConfigure(long code, int channel, void *record, unsigned long length);

    // Answers, on the application message thread.
    void OnGetParamCallback(int seq, long value, void *buffer, int result) override;
    void OnSetParamCallback(int seq, long value, void *buffer, int result) override;

    // Record sizes the host lends the logic, by code (and channel for 110).
    struct RecordRow
    {
        long code;
        int channel;        // kAnyChannel, or the one channel the size holds for
        size_t outBytes;    // the record read or written
        size_t inBytes;     // the input of a read (0: none is copied)
        int pluginWait_ms;  // the plug-in's waits for the code, added up
    };
    static constexpr int kAnyChannel = -2;
    // Null when the code (on that channel) has no row, or when it has rows
    // of several sizes and length names none of them.
    static const RecordRow *FindRecordRow(long code, int channel, unsigned long length = 0);
    // Caps every wait (tests shorten the bound); 0 restores the table's.
    void SetWaitLimit(int wait_ms);

    CReceivedCalls m_calls;

signals:
    // Ends the wait of the GUI thread.
    void sig_exit();

private:
    struct State;
    int Forward(bool get, long code, int channel, void *in, void *out, unsigned long length);
    int AnswerSummary(void *out);
    void OnAnswer(int seq, int result);

    std::unique_ptr<Ui_CSubRemoteCfg> ui;
    std::shared_ptr<State> m_state;
};
