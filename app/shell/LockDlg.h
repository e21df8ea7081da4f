#pragma once

#include "controls/TitleDialog.h"

#include <memory>

class Ui_LockDlg;

// Locks the operator's screen: a modal title-bar dialog that ends only when
// the logged-in user's password is typed. Escape, closing and the hidden
// Cancel do not end it. GUI thread.
class LockDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit LockDlg(QWidget *parent = nullptr);
    ~LockDlg() override;

    void translation();

public slots:
    void onOkClicked();
    void onCancelClicked();
    // Only a correct password ends the dialog.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui_LockDlg> m_ui;
};
