#include "PictureButton.h"

#include <QPalette>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

CPictureButton::CPictureButton(QWidget *parent) : QToolButton(parent)
{
    connect(this, &CPictureButton::sig_enable, this, &CPictureButton::on_Enabled);
}

void CPictureButton::setStatePictures(QStringList &pictures)
{
    m_statePictures = pictures;
    m_bCheckable = isCheckable();
    if (m_bCheckable)
        connect(this, &QToolButton::toggled, this, &CPictureButton::on_clicked, Qt::UniqueConnection);
    setBackGround(CheckedFace() ? State_CheckNormal : State_Normal);
}

void CPictureButton::setStateFonts(QStringList &fonts)
{
    m_stateFonts = fonts;
    m_bFontsSet = true;
}

void CPictureButton::setBackGround(ButtonState state)
{
    if (m_statePictures.size() < 4)
        return;
    if (state > State_CheckDisable || state < State_Normal) {
        update();
        return;
    }
    if (m_bFontsSet) {
        // A list of four gives the checked faces the press colour.
        const int font = state < m_stateFonts.size() || state <= State_Disable ? state : State_Click;
        if (font < m_stateFonts.size())
            setStyleSheet(QStringLiteral("QToolButton{ border:0px;}QToolButton{color:") +
                          m_stateFonts.at(font) + QStringLiteral("}"));
    }
    if (state < m_statePictures.size()) {
        const QPixmap picture(m_statePictures.at(state));
        if (!picture.isNull()) {
            m_face = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QPalette pal = palette();
            pal.setBrush(QPalette::All, backgroundRole(), QBrush(m_face));
            setPalette(pal);
        }
    }
    update();
}

void CPictureButton::setEnabled(bool enabled)
{
    emit sig_enable(enabled);
    QWidget::setEnabled(enabled);
}

void CPictureButton::on_Enabled(bool enabled)
{
    if (enabled)
        setBackGround(CheckedFace() ? State_CheckNormal : State_Normal);
    else
        setBackGround(CheckedFace() ? State_CheckDisable : State_Disable);
}

void CPictureButton::on_clicked(bool checked)
{
    if (checked)
        setBackGround(m_bPressed ? State_CheckClick : m_bHover ? State_CheckHover : State_CheckNormal);
    else
        setBackGround(m_bPressed ? State_Click : m_bHover ? State_Hover : State_Normal);
}

void CPictureButton::mousePressEvent(QMouseEvent *event)
{
    m_bPressed = true;
    QToolButton::mousePressEvent(event);
}

void CPictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_bPressed = false;
    if (Enabled()) {
        if (CheckedFace())
            setBackGround(m_bHover ? State_CheckHover : State_CheckNormal);
        else
            setBackGround(m_bHover ? State_Hover : State_Normal);
    }
    QToolButton::mouseReleaseEvent(event);
}

void CPictureButton::enterEvent(QEnterEvent *event)
{
    m_bHover = true;
    if (Enabled())
        setBackGround(CheckedFace() ? State_CheckHover : State_Hover);
    QToolButton::enterEvent(event);
}

void CPictureButton::leaveEvent(QEvent *event)
{
    m_bHover = false;
    if (Enabled()) {
        if (CheckedFace())
            setBackGround(m_bPressed ? State_CheckClick : State_CheckNormal);
        else
            setBackGround(m_bPressed ? State_Click : State_Normal);
    }
    QToolButton::leaveEvent(event);
}

void CPictureButton::resizeEvent(QResizeEvent *event)
{
    int state = CheckedFace() ? State_CheckNormal : State_Normal;
    if (!Enabled())
        state += 3;
    else if (m_bPressed)
        state += 2;
    else if (m_bHover)
        state += 1;
    setBackGround(static_cast<ButtonState>(state));
    QWidget::resizeEvent(event);
}

void CPictureButton::paintEvent(QPaintEvent *event)
{
    if (m_face.isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    // A style sheet on the button or on any ancestor replaces the palette
    // when it polishes the button, so the face is drawn here, under the
    // label, and not left to the palette's background.
    QStylePainter painter(this);
    painter.drawPixmap(rect(), m_face);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}
