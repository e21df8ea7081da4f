#include "TipsDlg.h"

#include "GlobalConfData.h"
#include "ModalSeam.h"
#include "MultiLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace wdconf {

TipsDlg::TipsDlg(QWidget *parent)
    : CTitleDialog(parent)
{
    auto *form = new QWidget(this);
    form->setMinimumSize(425, 150);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 16);
    auto *message = new QHBoxLayout;
    m_icon = new QLabel(form);
    m_icon->setFixedSize(48, 48);
    m_text = new QLabel(form);
    m_text->setWordWrap(true);
    message->addWidget(m_icon);
    message->addWidget(m_text, 1);
    column->addLayout(message, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okBtn = new QToolButton(form);
    m_cancelBtn = new QToolButton(form);
    m_okBtn->setMinimumSize(81, 31);
    m_cancelBtn->setMinimumSize(81, 31);
    m_okBtn->setText(CMultiLanguage::ConvertString(QStringLiteral("OK")));
    m_cancelBtn->setText(CMultiLanguage::ConvertString(QStringLiteral("Cancel")));
    const QString buttonStyle = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                             QStringLiteral("OEMStyle.conf"));
    m_okBtn->setStyleSheet(buttonStyle);
    m_cancelBtn->setStyleSheet(buttonStyle);
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    column->addLayout(buttons);
    contentLayout()->addWidget(form);

    connect(m_okBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QToolButton::clicked, this, &QDialog::reject);
}

TipsDlg::~TipsDlg() = default;

int TipsDlg::ExecWithStyle(const QString &message, const QString &title, bool okOnly, TIPSTYPE kind)
{
    m_text->setText(message);
    if (!title.isEmpty())
        setTitle(title);
    m_cancelBtn->setVisible(!okOnly);
    QPixmap icon;
    if (kind == TIPS_WARNING || kind == TIPS_WARNING_1 || kind == TIPS_WARNING_2)
        icon = QPixmap(CGlobalConfData::Instance()->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd")));
    m_icon->setPixmap(icon);
    m_okBtn->setFocus();
    return ConfModalRunner().Exec(*this) == QDialog::Accepted ? 1 : 0;
}

} // namespace wdconf
