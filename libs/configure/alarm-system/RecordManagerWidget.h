#pragma once

#include "ConfigureBase.h"

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace wdconf {

class Ui_CRecordManagerWidget;

// The record schedule of code 101: 64 channel records of 1360 bytes.
constexpr int kRecordChannels = CFG_RECORD_SCHEDULE_ENTRIES;
constexpr int kRecordEntryBytes = sizeof(RQ_CFG_RECORD_ENTRY);
constexpr int kRecordScheduleBytes = sizeof(RQ_CFG_RECORD_SCHEDULE);
constexpr int kRecordPrerecord = 0;
constexpr int kRecordRedundancy = 4;
constexpr int kRecordLength = 8;
constexpr int kRecordMode = 12;
constexpr int kRecordWeek = 16;
constexpr int kRecordKinds = 1192;
// Sections a day the page shows and edits.
constexpr int kRecordShownSections = 4;
constexpr int kRecordAllDays = 7;
// Kind bits of a section.
constexpr int kRecordKindNormal = 1;
constexpr int kRecordKindAlarm = 2;
constexpr int kRecordKindMotion = 4;

// Recording settings of each channel: pre-record, redundancy, length, mode
// and, per weekday, four time sections with the kinds of recording each
// enables. Code 101 with the channel, or -1 and all 64 records. A section
// with a kind ticked that ends before it begins, or a time past 24:00, is
// refused before anything is sent. GUI thread.
class CRecordManagerWidget : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CRecordManagerWidget(QWidget *parent);
    CRecordManagerWidget(QWidget *parent, int code);
    ~CRecordManagerWidget() override;

    void Translate() override;
    void InitUi() override;
    void InitCtrl() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;
    void InitSubCtrl();

    // The form's widgets of a shown section.
    struct SectionRow {
        QLabel *name;
        // Begin hour, begin minute, end hour, end minute.
        std::array<QLineEdit *, 4> times;
        QCheckBox *normal;
        QCheckBox *motion;
        QCheckBox *alarm;
    };

    const Ui_CRecordManagerWidget &Form() const { return *m_ui; }
    const SectionRow &Section(int k) const { return m_sections[k]; }
    const unsigned char *Record() const { return m_records.data(); }
    int SelectedDay() const { return m_day; }
    // Channels the list holds (the device's count, at most 64).
    int Channels() const;

public slots:
    void slot_GetDevConfig() override;
    void slot_SetDevConfig() override;
    void slot_ChangeWeekDay(int index);
    void slot_ChangeChannel(int index);
    void slot_ChangeRecordMode(int id);

private:
    void SetUpForm();
    unsigned char *Entry();
    int Day() const { return m_day == kRecordAllDays ? 0 : m_day; }
    bool ShownTimesValid() const;

    std::unique_ptr<Ui_CRecordManagerWidget> m_ui;
    std::array<SectionRow, kRecordShownSections> m_sections = {};
    QButtonGroup *m_modeGroup = nullptr;
    std::vector<unsigned char> m_records;
    int m_day = 0;
    // A fetched mode no button carries, kept until the operator picks one;
    // -1 when none.
    long long m_heldMode = -1;
};

} // namespace wdconf
