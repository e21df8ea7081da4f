#pragma once

#include "controls/TitleDialog.h"

#include <QString>

#include <memory>

class Ui_CGroupAddDialog;

// Asks the name of a new device group. The name is kept exactly as typed; the
// edit takes at most what the group record's name field holds.
class CGroupAddDialog : public CTitleDialog {
    Q_OBJECT
public:
    // Bytes of UTF-8 a group name may have (the record's field less its
    // terminator).
    static constexpr int kMaxNameBytes = 63;

    explicit CGroupAddDialog(QWidget *parent = nullptr);
    ~CGroupAddDialog() override;

    QString GroupName() const { return m_groupName; }

public slots:
    void slot_btnOk();
    void slot_btnCancel();

private:
    QString m_groupName;
    std::unique_ptr<Ui_CGroupAddDialog> m_ui;
};
