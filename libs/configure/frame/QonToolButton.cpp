/*
 * Turns each click into sig_clicked, carrying the code the button holds at that moment.
 */
#include "QonToolButton.h"

namespace wdconf {

CQonToolButton::CQonToolButton(QWidget *parent) : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &CQonToolButton::slot_click);
}

void CQonToolButton::slot_click()
{
    emit sig_clicked(m_btnID);
}

} // namespace wdconf
