#pragma once

#include "ConfigureBase.h"
#include "DiskRecord.h"

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QTableWidget;

namespace wdconf {

class Ui_CSysInfoHardDisk;

// The device's disks, read only: per partition its type, capacities and
// status, or the span of its recordings, under a row of sums, and an
// indicator of the disk of the clicked row. Code 138. GUI thread.
class CSysInfoHardDisk : public CConfigureBase {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CSysInfoHardDisk(QWidget *parent);
    CSysInfoHardDisk(QWidget *parent, int code);
    ~CSysInfoHardDisk() override;

    void InitUi() override;
    bool SetParamToWnd() override;
    // -1 clears the indicator; a disk number checks its button.
    void CheckButton(int disk);
    void InitData();

    const Ui_CSysInfoHardDisk &Form() const { return *m_ui; }
    // The indicator of each disk, in disk order.
    const std::array<QRadioButton *, kDiskMaxDisks> &Indicators() const { return m_radios; }
    int SelectedDisk() const { return m_selectedDisk; }
    int SelectedPartition() const { return m_selectedPartition; }

public slots:
    void slot_listDiskItemClicked(int row, int column);
    void slot_listTimeItemClicked(int row, int column);
    void slot_btnChange();

private:
    void SetUpForm();
    void SelectRow(QTableWidget *table, int row);

    std::unique_ptr<Ui_CSysInfoHardDisk> m_ui;
    std::array<QRadioButton *, kDiskMaxDisks> m_radios = {};
    QButtonGroup *m_indicators = nullptr;
    std::vector<unsigned char> m_record;
    int m_selectedDisk = -1;
    int m_selectedPartition = -1;
    bool m_timeView = false;
};

} // namespace wdconf
