#pragma once

#include "ConfigureBase.h"
#include "DiskRecord.h"

#include <array>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace wdconf {

class Ui_CSysInfoHardDisk {
public:
    QWidget *widget = nullptr;
    QLabel *label = nullptr;
    std::array<QLabel *, kDiskMaxDisks> m_numbers = {};
    std::array<QRadioButton *, kDiskMaxDisks> m_radios = {};
    QTableWidget *m_listDisk = nullptr;
    QTableWidget *m_listTime = nullptr;
    QPushButton *m_bBtnChange = nullptr;

    void setupUi(QWidget *owner);
};

// The device's disks, read only: per partition its type, capacities and
// status, or the span of its recordings, under a row of sums, and an
// indicator of the disk of the clicked row. Code 138. GUI thread.
class CSysInfoHardDisk : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CSysInfoHardDisk(QWidget *parent);
    CSysInfoHardDisk(QWidget *parent, int code);

    void InitUi() override;
    bool SetParamToWnd() override;
    // -1 clears the indicator; a disk number checks its button.
    void CheckButton(int disk);
    void InitData();

    const Ui_CSysInfoHardDisk &Form() const { return m_ui; }
    int SelectedDisk() const { return m_selectedDisk; }
    int SelectedPartition() const { return m_selectedPartition; }

public slots:
    void slot_listDiskItemClicked(int row, int column);
    void slot_listTimeItemClicked(int row, int column);
    void slot_btnChange();

private:
    void SelectRow(QTableWidget *table, int row);

    Ui_CSysInfoHardDisk m_ui;
    QButtonGroup *m_indicators = nullptr;
    std::vector<unsigned char> m_record;
    int m_selectedDisk = -1;
    int m_selectedPartition = -1;
    bool m_timeView = false;
};

} // namespace wdconf
