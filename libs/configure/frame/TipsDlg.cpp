/*
 * Puts the shared message-box form into the skinned title dialog and runs it modally with a
 * two-way answer. The constructor labels and styles the form's buttons and ties them to accept and
 * reject. ExecWithStyle() then sets title, Cancel button, text and icon before it hands the dialog
 * to the modal runner.
 */
#include "PageHelpers.h"
#include "frame/TipsDlg.h"

#include "GlobalConfData.h"
#include "ModalSeam.h"

#include <QPixmap>
#include <QToolButton>

namespace wdconf {

TipsDlg::TipsDlg(QWidget *parent)
    : CTitleDialog(parent)
    , m_form(*this, *contentLayout())
{
    OkButton()->setText(ConfTr("OK"));
    CancelButton()->setText(ConfTr("Cancel"));
    const QString buttonStyle = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                             QStringLiteral("OEMStyle.conf"));
    OkButton()->setStyleSheet(buttonStyle);
    CancelButton()->setStyleSheet(buttonStyle);

    connect(OkButton(), &QToolButton::clicked, this, &QDialog::accept);
    connect(CancelButton(), &QToolButton::clicked, this, &QDialog::reject);
}

TipsDlg::~TipsDlg() = default;

int TipsDlg::ExecWithStyle(const QString &message, const QString &title, bool okOnly, wdkit::TIPSTYPE kind)
{
    if (!title.isEmpty())
        setTitle(title);
    CancelButton()->setVisible(!okOnly);
    // Stays a null pixmap for a kind without the warning icon, and the form gets that.
    QPixmap icon;
    if (wdkit::ShowsWarningIcon(kind))
        icon = QPixmap(CGlobalConfData::Instance()->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd")));
    m_form.Show(message, icon);
    return ConfModalRunner().Exec(*this) == QDialog::Accepted ? 1 : 0;
}

} // namespace wdconf
