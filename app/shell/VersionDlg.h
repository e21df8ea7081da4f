#pragma once

#include "controls/TitleDialog.h"

#include <memory>

class Ui_VersionDlg;

// The About box: a modal title-bar dialog showing a version text given by
// its caller, word-wrapped, with an OK button. It stays above the other
// windows. GUI thread.
class VersionDlg : public CTitleDialog
{
    Q_OBJECT
public:
    explicit VersionDlg(QWidget *parent = nullptr);
    ~VersionDlg() override;

    void translation();
    // Shows text under the translated title and runs the dialog modally.
    void ShowVersionInfo(const QString &text);

public slots:
    void onOkClicked();

private:
    std::unique_ptr<Ui_VersionDlg> m_ui;
};
