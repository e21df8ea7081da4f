/*
 * Moves the form's content into the title dialog's body and runs it modally until OK accepts it.
 * The button is translated once, at construction, the title at each showing.
 */
#include "VersionDlg.h"

#include "ui_VersionDlg.h"

#include "DialogButtonStyle.h"
#include "InitLanguage.h"

#include <QVBoxLayout>

VersionDlg::VersionDlg(QWidget *parent)
    : CTitleDialog(parent)
    , m_ui(std::make_unique<Ui_VersionDlg>())
{
    // The form's widgets exist only after this call, so styling and translation follow it.
    m_ui->setupUi(this);
    m_ui->m_OKBtn->setStyleSheet(DialogButtonStyleSheet(false));
    translation();
    bodyLayout()->addWidget(m_ui->widget);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &VersionDlg::onOkClicked);
}

VersionDlg::~VersionDlg() = default;

void VersionDlg::translation()
{
    m_ui->m_OKBtn->setText(Tr("OK"));
    FitDialogButton(m_ui->m_OKBtn);
}

void VersionDlg::ShowVersionInfo(const QString &text)
{
    m_ui->m_versionInfo->setText(text);
    m_ui->m_versionInfo->setWordWrap(true);
    setTitle(Tr("ZEB3 Version Information"));
    exec();
}

void VersionDlg::onOkClicked()
{
    accept();
}
