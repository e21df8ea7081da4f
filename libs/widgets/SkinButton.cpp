/*
 * Translates mouse, enable and resize events into a state number and hands it to the derived
 * class's setBackGround. The number is Base() plus an offset of 0 to 3, so a checked button under
 * the mouse gives 4 + 1 = 5. Derived classes call back into PutFace to load and scale the picture
 * for that number.
 */
#include "SkinButton.h"

#include <QPalette>
#include <QPixmap>

namespace wdkit {

CSkinButton::CSkinButton(QWidget *parent) : QToolButton(parent)
{
    connect(this, &CSkinButton::sig_enable, this, &CSkinButton::on_Enabled);
}

void CSkinButton::setStatePictures(const QStringList &pictures)
{
    m_statePictures = pictures;
    // Set before Base() is called below, which reads it. The unique connection keeps a repeated
    // call from answering one toggle twice.
    m_bCheckable = isCheckable();
    if (m_bCheckable)
        connect(this, &QToolButton::toggled, this, &CSkinButton::on_clicked, Qt::UniqueConnection);
    setBackGround(Base());
}

void CSkinButton::setStateFonts(const QStringList &fonts)
{
    m_stateFonts = fonts;
    m_bFontsSet = true;
}

void CSkinButton::setEnabled(bool enabled)
{
    // The picture changes during the emit, before the widget's own enabled flag does, so
    // on_Enabled goes by its argument and not by Enabled().
    emit sig_enable(enabled);
    QWidget::setEnabled(enabled);
}

void CSkinButton::on_Enabled(bool enabled)
{
    setBackGround(static_cast<ButtonState>(Base() + (enabled ? State_Normal : State_Disable)));
}

QPixmap CSkinButton::PutFace(int state)
{
    if (state < 0 || state >= m_statePictures.size())
        return QPixmap();
    const QPixmap picture(m_statePictures.at(state));
    if (picture.isNull())
        return picture;
    QPixmap face = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QBrush(face));
    setPalette(pal);
    return face;
}

void CSkinButton::mousePressEvent(QMouseEvent *event)
{
    m_bPressed = true;
    QToolButton::mousePressEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the base handler runs, since that may toggle the button and so reach
    // on_clicked, which can read this flag.
    m_bPressed = false;
    if (Enabled())
        setBackGround(static_cast<ButtonState>(Base() + (m_bHover ? State_Hover : State_Normal)));
    QToolButton::mouseReleaseEvent(event);
}

void CSkinButton::enterEvent(QEnterEvent *event)
{
    m_bHover = true;
    if (Enabled())
        setBackGround(static_cast<ButtonState>(Base() + State_Hover));
    QToolButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent *event)
{
    m_bHover = false;
    if (Enabled())
        setBackGround(static_cast<ButtonState>(Base() + (m_bPressed ? State_Click : State_Normal)));
    QToolButton::leaveEvent(event);
}

void CSkinButton::resizeEvent(QResizeEvent *event)
{
    // The face is scaled to the button's size, so a resize must make it again. Disabled outranks
    // pressed, and pressed outranks hover.
    int state = Base();
    if (!Enabled())
        state += State_Disable;
    else if (m_bPressed)
        state += State_Click;
    else if (m_bHover)
        state += State_Hover;
    setBackGround(static_cast<ButtonState>(state));
    QWidget::resizeEvent(event);
}

} // namespace wdkit
