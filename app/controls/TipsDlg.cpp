#include "TipsDlg.h"

#include "ui_TipsDlg.h"

#include "DialogButtonStyle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

TipsDlg::TipsDlg(QWidget *parent)
    : CTitleDialog(parent)
    , m_ui(std::make_unique<Ui_TipsDlg>())
{
    m_ui->setupUi(this);
    // The focused button shows the hover picture.
    const QString buttonStyle = DialogButtonStyleSheet(true);
    m_ui->m_OKBtn->setStyleSheet(buttonStyle);
    m_ui->m_CancelBtn->setStyleSheet(buttonStyle);
    translation();

    bodyLayout()->addWidget(m_ui->widget);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &TipsDlg::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &TipsDlg::onCancelClicked);
}

TipsDlg::~TipsDlg() = default;

void TipsDlg::translation()
{
    m_ui->m_CancelBtn->setText(Tr(QT_TR_NOOP("Cancel")));
    m_ui->m_OKBtn->setText(Tr(QT_TR_NOOP("OK")));
    FitDialogButton(m_ui->m_OKBtn);
    FitDialogButton(m_ui->m_CancelBtn);
    FitDialogButtonRow(m_ui->layoutWidget);
}

int TipsDlg::ExecWithStyle(const QString &message, const QString &title, bool okOnly, TIPSTYPE kind)
{
    QString iconPath;
    if (kind == TIPS_WARNING || kind == TIPS_WARNING_1 || kind == TIPS_WARNING_2)
        iconPath =
            CGlobalAppData::Instance()->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd"));

    m_ui->m_Tips->setWordWrap(true);
    m_ui->m_Tips->setText(message);
    m_ui->m_lbPic->setPixmap(iconPath.isEmpty() ? QPixmap() : QPixmap(iconPath));
    if (okOnly)
        m_ui->m_CancelBtn->hide();
    if (!title.isEmpty())
        setTitle(title);
    m_ui->m_OKBtn->setFocus();
    return CSeams::MessageBox().Exec(*this);
}

int TipsDlg::Warn(QWidget *parent, const QString &text)
{
    return Warn(parent, text, Tr(QT_TR_NOOP("System.Prompt")));
}

int TipsDlg::Warn(QWidget *parent, const QString &text, const QString &title)
{
    TipsDlg box(parent);
    return box.ExecWithStyle(text, title, true, TIPS_WARNING);
}

void TipsDlg::onOkClicked()
{
    accept();
}

void TipsDlg::onCancelClicked()
{
    reject();
}

void TipsDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (m_ui->m_OKBtn->hasFocus())
        accept();
    else if (m_ui->m_CancelBtn->hasFocus())
        reject();
}
