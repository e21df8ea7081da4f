/*
 * Shows a title bar as two layers: the outer label carries the style-sheet background, and an
 * inner label carries the text. Both constructors build the inner label before anything touches
 * its text. A left press and setChecked() change the same flag and announce it through checked(),
 * while clicked() comes from the mouse alone.
 */
#include "ElaticTitle.h"

#include "GlobalConfData.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOption>
#include <QStylePainter>
#include <QVBoxLayout>

namespace wdconf {

CElaticTitle::CElaticTitle(const QString &text, int kind) : QLabel(nullptr), m_kind(kind)
{
    setObjectName(QStringLiteral("title"));
    BuildTextLabel(10);
    m_text->setText(text);
    if (kind == 0) {
        const QString picture =
            CGlobalConfData::Instance()->GetIconPath(QStringLiteral("eladtic"), QStringLiteral("MainWnd"));
        setStyleSheet(QStringLiteral("QLabel#title{border-image:url(%1);}QLabel{font-size:12;color:#FFFFFF;}")
                          .arg(picture));
        // The bar takes the picture's own height, so the border image is not stretched vertically.
        setFixedHeight(QPixmap(picture).height());
    } else {
        setStyleSheet(QStringLiteral("QFrame#title{font-size:12;color:#FFFFFF;}"));
        setFixedHeight(20);
    }
}

CElaticTitle::CElaticTitle(QWidget *parent) : QLabel(parent), m_kind(1)
{
    setObjectName(QStringLiteral("title"));
    BuildTextLabel(0);
    setStyleSheet(QStringLiteral("QLabel#title{font-size:12;color:#FFFFFF;}"));
    setFixedHeight(20);
}

void CElaticTitle::BuildTextLabel(int leftMargin)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(leftMargin, 0, 0, 0);
    m_text = new QLabel(this);
    layout->addWidget(m_text);
}

void CElaticTitle::setTitle(const QString &text)
{
    m_kind = 1;
    QFont font = m_text->font();
    font.setWeight(QFont::Bold);
    m_text->setFont(font);
    m_text->setText(text);
    m_text->adjustSize();
    // The bold font must be set before adjustSize(), or the width would be measured for the
    // thinner text. A text 60 pixels wide gives a title of 78.
    setFixedWidth(m_text->width() + 18);
}

void CElaticTitle::setChecked(bool on)
{
    // The signal goes out even when the value stays the same, so a slot on checked() must not call
    // setChecked() back unconditionally.
    m_checked = on;
    emit checked(on);
    update();
}

void CElaticTitle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The flag flips before either signal, so slots reading isChecked() see the new state.
    m_checked = !m_checked;
    emit checked(m_checked);
    update();
    emit clicked();
}

void CElaticTitle::paintEvent(QPaintEvent *)
{
    // The text is the inner label's; the title draws only its background.
    QStyleOption option;
    option.initFrom(this);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_Widget, option);
}

} // namespace wdconf
