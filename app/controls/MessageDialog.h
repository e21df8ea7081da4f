#pragma once

#include "controls/TitleDialog.h"

#include <memory>

class Ui_CMessageDialog;

// A title-bar dialog showing one message, run modally while the application
// waits for something it cannot show progress of.
class CMessageDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CMessageDialog(QWidget *parent = nullptr);
    ~CMessageDialog() override;

    void SetMessage(const QString &message);

private:
    std::unique_ptr<Ui_CMessageDialog> m_ui;
};
