/*
 * Couples a slider and two step buttons from a generated form and decides which movements are
 * reported. Drags are forwarded directly, groove clicks go through a filter on the slider's
 * action, and the buttons set the value and then emit by hand. Programmatic changes stay silent
 * because the slider's own valueChanged signal is not connected.
 */
#include "MySlider.h"

#include "ui_MySlider.h"

#include "GlobalAppData.h"

#include <QAbstractSlider>

namespace {

void StyleButton(QToolButton *button, const QString &group)
{
    int width = 0;
    int height = 0;
    button->setStyleSheet(CGlobalAppData::Instance()->GetBtnPicStyleSheet(group, width, height, false, false,
                                                                          CAppSkin::kPictureFile));
    // Sizes left at 0 keep the button as the form made it.
    if (width > 0 && height > 0)
        button->setFixedSize(width, height);
}

} // namespace

CMySlider::CMySlider(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_CMySlider>())
{
    // setupUi also connects the on_..._clicked slots by object name, so renaming a button or its
    // slot breaks the link without a compile error.
    m_ui->setupUi(this);
    StyleButton(m_ui->m_btnPlus, QStringLiteral("MYSLIDER_operation_ADD"));
    StyleButton(m_ui->m_btnSub, QStringLiteral("MYSLIDER_operation_DEL"));
    connect(m_ui->m_hSlider, &QSlider::sliderMoved, this, &CMySlider::valueChanged);
    connect(m_ui->m_hSlider, &QSlider::actionTriggered, this, &CMySlider::slot_actionTriggered);
}

// Defined here because the form class is incomplete in the header and unique_ptr needs its full
// type to delete it.
CMySlider::~CMySlider() = default;

void CMySlider::setValue(int value)
{
    m_ui->m_hSlider->setValue(value);
}

void CMySlider::setRange(int minimum, int maximum)
{
    m_ui->m_hSlider->setRange(minimum, maximum);
}

int CMySlider::value() const
{
    return m_ui->m_hSlider->value();
}

void CMySlider::setShowBtn(bool show)
{
    m_ui->m_btnSub->setVisible(show);
    m_ui->m_btnPlus->setVisible(show);
}

void CMySlider::setBEnableTick(bool)
{
}

void CMySlider::slot_actionTriggered(int action)
{
    // Qt emits actionTriggered before value() changes, so the new place is read from
    // sliderPosition().
    if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
        emit valueChanged(m_ui->m_hSlider->sliderPosition());
}

void CMySlider::on_m_btnSub_clicked()
{
    m_ui->m_hSlider->setValue(m_ui->m_hSlider->value() - 1);
    emit valueChanged(m_ui->m_hSlider->value());
}

void CMySlider::on_m_btnPlus_clicked()
{
    // The slider clamps: at a maximum of 100 the value stays 100 and is still reported.
    m_ui->m_hSlider->setValue(m_ui->m_hSlider->value() + 1);
    emit valueChanged(m_ui->m_hSlider->value());
}
