/*
 * Runs a modal message box on the title-bar dialog, with m_form supplying the text, icon and
 * buttons. ExecWithStyle sets these up and hands the box to the message box seam; the static Warn
 * functions wrap that for a stack-built box with OK only. Clicks and the Return or Enter key both
 * end in accept() or reject(), which give the result.
 */
#include "controls/TipsDlg.h"

#include "DialogButtonStyle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>

TipsDlg::TipsDlg(QWidget *parent)
    : CTitleDialog(parent)
    , m_form(*this, *bodyLayout())
{
    // Only the title bar and the body are styled: the box itself keeps the
    // plain dialog's look around them.
    setStyleSheet(QString());
    // The focused button shows the hover picture.
    const QString buttonStyle = DialogButtonStyleSheet(true);
    m_form.Ok()->setStyleSheet(buttonStyle);
    m_form.Cancel()->setStyleSheet(buttonStyle);
    translation();

    // Changing window flags hides a visible widget, so this is done before the box is first shown.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    connect(m_form.Ok(), &QToolButton::clicked, this, &TipsDlg::onOkClicked);
    connect(m_form.Cancel(), &QToolButton::clicked, this, &TipsDlg::onCancelClicked);
}

TipsDlg::~TipsDlg() = default;

void TipsDlg::translation()
{
    m_form.Cancel()->setText(Tr("Cancel"));
    m_form.Ok()->setText(Tr("OK"));
    FitDialogButton(m_form.Ok());
    FitDialogButton(m_form.Cancel());
}

int TipsDlg::ExecWithStyle(const QString &message, const QString &title, bool okOnly, wdkit::TIPSTYPE kind)
{
    // Stays a null pixmap for kinds without the warning icon.
    QPixmap icon;
    if (wdkit::ShowsWarningIcon(kind))
        icon = QPixmap(CGlobalAppData::Instance()->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd")));
    // A Cancel hidden once stays hidden.
    if (okOnly)
        m_form.Cancel()->hide();
    if (!title.isEmpty())
        setTitle(title);
    m_form.Show(message, icon);
    return CSeams::MessageBox().Exec(*this);
}

int TipsDlg::Warn(QWidget *parent, const QString &text)
{
    return Warn(parent, text, Tr("System.Prompt"));
}

int TipsDlg::Warn(QWidget *parent, const QString &text, const QString &title)
{
    TipsDlg box(parent);
    return box.ExecWithStyle(text, title, true, wdkit::TIPS_WARNING);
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
    // The base handler is not called, because QDialog's own would reject the box on Escape.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // With neither button focused, the key does nothing.
    if (m_form.Ok()->hasFocus())
        accept();
    else if (m_form.Cancel()->hasFocus())
        reject();
}
