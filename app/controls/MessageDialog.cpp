/*
 * Builds a dialog from its form and puts the message into its label.
 */
#include "MessageDialog.h"

#include "ui_MessageDialog.h"

CMessageDialog::CMessageDialog(QWidget *parent)
    : CTitleDialog(parent)
    , m_ui(std::make_unique<Ui_CMessageDialog>())
{
    m_ui->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it.
CMessageDialog::~CMessageDialog() = default;

void CMessageDialog::SetMessage(const QString &message)
{
    m_ui->m_labelText->setText(message);
}
