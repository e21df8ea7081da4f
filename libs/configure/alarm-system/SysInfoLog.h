#pragma once

#include "ConfigureBase.h"

#include <memory>
#include <vector>

namespace wdconf {

class Ui_CSysInfoLog;

// The log query (input of get code 32) and the log page (its output).
constexpr int kLogQueryBytes = sizeof(RQ_CFG_LOG_QUERY);
constexpr int kLogPageBytes = sizeof(RQ_CFG_LOG_PAGE);
constexpr int kLogPageEntries = 128;
constexpr int kLogEntryBytes = 160;
constexpr int kLogTypeName = 0;
constexpr int kLogTypeNameBytes = 24;
constexpr int kLogDetail = 56;
constexpr int kLogDetailBytes = 68;
constexpr int kLogTime = 124;
constexpr int kLogPosition = 156;

// The device's own log: search by type and time range, 128 entries a page
// forward and back, and clearing the whole log. Nothing is read before the
// first search. GUI thread.
class CSysInfoLog : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CSysInfoLog(QWidget *parent);
    CSysInfoLog(QWidget *parent, int code);
    ~CSysInfoLog() override;

    void InitUi() override;
    bool SetParamToWnd() override;
    // Clears the device's log.
    void slot_SetDevConfig() override;

    // The readable text of an entry's detail for its type name; empty when
    // either is missing.
    QString translate(char const *typeName, char const *detail);

    const Ui_CSysInfoLog &Form() const { return *m_ui; }
    int StartPosition() const;

public slots:
    void slot_btnSearch();
    void slot_btnNextpage();
    void slot_btnPrepage();
    void slot_btnRemove();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ClearTable();
    void SetStartPosition(int position);

    std::unique_ptr<Ui_CSysInfoLog> m_ui;
    std::vector<unsigned char> m_page;
    alignas(4) unsigned char m_query[kLogQueryBytes] = {};
    int m_lastPageCount = 0;
    int m_pageCounter = 0;
    int m_direction = 0;
};

} // namespace wdconf
