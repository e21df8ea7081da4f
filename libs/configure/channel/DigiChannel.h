#pragma once

#include "frame/TitleDialog.h"

#include <QList>

#include <cstdint>
#include <memory>

namespace wdconf {

class Ui_CDigiChannel;

struct SDigiSearch;

// One camera a recorder's search found.
struct SDigiFoundCamera {
    QString type;
    QString mac;
    QString address;
    int port = 0;
    QString user;
    QString password;
};

// The recorder's build time at the end of each digital channel block.
struct __RQ_SYSTEM_TIME_ {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::int32_t reserved[5];
};
static_assert(sizeof(__RQ_SYSTEM_TIME_) == 32, "system time size");

// Converts a Jalali date to the Gregorian calendar in place; false, with the
// date unchanged, when its month or day cannot be walked.
bool ShamsiToMiladi(__RQ_SYSTEM_TIME_ &date);
bool miladi_is_leap(int year);
// Waits, bounded, until no search thread runs. Called when the library
// ends.
void DigiWaitForSearches();
// Search threads that have not ended yet.
int DigiSearchesRunning();
// True when a build time (Jalali when its year is below 1500) is 1 May 2014
// or later: such recorders search for cameras.
bool DigiSearchAllowed(const __RQ_SYSTEM_TIME_ &buildTime);

// Adds a remote camera to, or edits one in, the device list of the network
// decode page's current channel. The entry goes into the page's record on
// OK; the page saves it. GUI thread.
class CDigiChannel : public CTitleDialog {
    Q_OBJECT
public:
    // parent: the network decode page; mode 0 add, 1 edit.
    CDigiChannel(QWidget *parent, int index, int mode);

    // Checks the input and stores the entry; false, after telling the
    // operator, when something does not fit.
    bool WndToParam();

    const Ui_CDigiChannel &Form() const { return *m_ui; }

    ~CDigiChannel() override;
    // Shows a search's outcome; GUI thread, reached by a queued call.
    void SearchResult(bool searched, const QList<SDigiFoundCamera> &found);
    const QList<SDigiFoundCamera> &Found() const { return m_found; }

public slots:
    void slot_AddChannel();
    void slot_Cancel();
    void slot_Search();
    void slot_OnListSelected(int row, int column);

private:
    void ReleaseSearch(unsigned long wait_ms);

    std::unique_ptr<Ui_CDigiChannel> m_ui;
    std::shared_ptr<SDigiSearch> m_search;
    QList<SDigiFoundCamera> m_found;
    unsigned char *m_block = nullptr;
    int m_nIndex = 0;
    int m_nMode = 0;
};

} // namespace wdconf
