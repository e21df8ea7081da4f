#include "PictureButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

CPictureButton::CPictureButton(QWidget *parent) : CSkinButton(parent) { }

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
    const QPixmap face = PutFace(state);
    if (!face.isNull())
        m_face = face;
    update();
}

void CPictureButton::on_clicked(bool checked)
{
    const ButtonState base = checked ? State_CheckNormal : State_Normal;
    setBackGround(static_cast<ButtonState>(base + (m_bPressed ? State_Click : m_bHover ? State_Hover : State_Normal)));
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
