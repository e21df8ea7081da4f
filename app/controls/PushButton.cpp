/*
 * Turns mouse presses and releases into start and stop reports for a stored command code, and
 * shows the state by font weight.
 */
#include "PushButton.h"

#include <QMouseEvent>

namespace {

const int kStart = 0;
const int kStop = 1;

} // namespace

CPushButton::CPushButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // SetBtnChecked just emits; this connection leads its signal to setChecked.
    connect(this, &CPushButton::sig_btnChecked, this, &CPushButton::setChecked);
}

CPushButton::CPushButton(const QString &, QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CPushButton::SetPtzCommand(int command)
{
    m_ptzCommand = command;
    // A separate flag lets 0 be a valid command code.
    m_bHasCommand = true;
}

void CPushButton::SetBtnChecked(bool checked)
{
    emit sig_btnChecked(checked);
}

void CPushButton::SetWeight(QFont::Weight weight)
{
    QFont f = font();
    f.setWeight(weight);
    setFont(f);
}

// Hides the base slot, which is not virtual: a call through a QAbstractButton pointer leaves the
// weight alone.
void CPushButton::setChecked(bool checked)
{
    SetWeight(checked ? QFont::Bold : QFont::Normal);
    QAbstractButton::setChecked(checked);
}

void CPushButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    SetWeight(QFont::Bold);
    if (m_bHasCommand && !m_bToggle)
        emit sig_btnClick(m_ptzCommand, kStart);
}

void CPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first because it flips the checked state of a checkable button, which
    // the toggle report below reads.
    QToolButton::mouseReleaseEvent(event);
    SetWeight(QFont::Normal);
    if (!m_bHasCommand)
        return;
    if (m_bToggle)
        emit sig_btnClick(m_ptzCommand, isChecked() ? kStart : kStop);
    else
        emit sig_btnClick(m_ptzCommand, kStop);
}

void CPushButton::enterEvent(QEnterEvent *)
{
    m_bHover = true;
}

void CPushButton::leaveEvent(QEvent *)
{
    m_bHover = false;
}
