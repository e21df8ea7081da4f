/*
 * Draws its own caption over an ordinary tool button and ties the visibility of another widget to
 * the checked state. A mouse press changes nothing here: it emits pressed(this), and the receiver
 * is expected to call setChecked, which updates widget, font and state together. Skin colours are
 * read once at construction, so a later skin change does not reach an existing button.
 */
#include "MyToolButton.h"

#include "GlobalAppData.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

// The text is not handed to QToolButton, whose own caption stays empty; otherwise it would be
// painted twice.
CMyToolButton::CMyToolButton(const QString &text, QWidget *widget)
    : QToolButton(nullptr)
    , m_text(text)
    , m_widget(widget)
{
    Init();
}

CMyToolButton::CMyToolButton(QWidget *)
    : QToolButton(nullptr)
{
    Init();
}

void CMyToolButton::Init()
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    const CSkinValues &skin = CGlobalAppData::Instance()->Skin();
    m_fontColor = skin.subSideItemColor;
    m_checkedFontColor = skin.subSideItemSelColor;
    // The skin has no colour of its own for a row's border: the common one.
    const QRgb border = skin.borderColor;
    setStyleSheet(QStringLiteral("QToolButton{border:%1px solid rgb(%2,%3,%4);color:rgb(%5,%6,%7);}")
                      .arg(skin.subSideItemBorder)
                      .arg(qRed(border))
                      .arg(qGreen(border))
                      .arg(qBlue(border))
                      .arg(qRed(m_fontColor))
                      .arg(qGreen(m_fontColor))
                      .arg(qBlue(m_fontColor)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFixedHeight(30);
}

// Not virtual: a call through a QAbstractButton pointer changes the state but leaves the widget
// and the font weight as they were. The widget is switched first, so it is already up to date when
// toggled is emitted.
void CMyToolButton::setChecked(bool checked)
{
    if (m_widget)
        m_widget->setVisible(checked);
    QFont f = font();
    f.setWeight(checked ? QFont::Bold : QFont::Normal);
    setFont(f);
    QAbstractButton::setChecked(checked);
}

void CMyToolButton::setWidget(QWidget *widget)
{
    m_widget = widget;
    if (widget)
        widget->hide();
}

void CMyToolButton::setStyleSheetParam(int borderWidth, unsigned int borderColor, unsigned int fontColor)
{
    // Colours are read as 0xRRGGBB and any alpha is dropped: 0xFF8000 becomes "#ff8000".
    setStyleSheet(QStringLiteral("QToolButton{border:%1px solid %2;color:%3;}")
                      .arg(borderWidth)
                      .arg(QColor::fromRgb(borderColor).name(), QColor::fromRgb(fontColor).name()));
}

// The base handler is not called, so the button does not go down and a click does not toggle it.
void CMyToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void CMyToolButton::enterEvent(QEnterEvent *)
{
    // Kept by hand because the painted text needs the hover state for its colour.
    m_bHover = true;
    update();
}

void CMyToolButton::leaveEvent(QEvent *)
{
    m_bHover = false;
    update();
}

void CMyToolButton::paintEvent(QPaintEvent *event)
{
    // The base paints border and background first; the text has to come after, or it would be
    // covered.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    if (isChecked() || m_bHover)
        painter.setPen(QColor::fromRgb(m_checkedFontColor));
    painter.drawText(QRect(10, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void CMyToolButton::setText(const QString &text)
{
    m_text = text;
    update();
}
