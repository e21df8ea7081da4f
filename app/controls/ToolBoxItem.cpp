/*
 * Draws a tool box header and shows or hides the page tied to it. A left press only emits a
 * signal; the receiver decides which header to open and calls setChecked, which switches page,
 * font and button state together.
 */
#include "ToolBoxItem.h"

#include "GlobalAppData.h"

#include <QMouseEvent>
#include <QPainter>

CToolBoxItem::CToolBoxItem(const QString &title, QWidget *page, int pictureType)
    : m_page(page)
    , m_pictureType(pictureType)
    , m_title(title)
{
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The group for pictureType 2 is "ItemTitle_type2". The indent and both colours are passed
    // along for paintEvent; nothing else in this class assigns them after their defaults.
    QString sheet = CGlobalAppData::Instance()->GetItemBtnStyleSheet(
        QStringLiteral("ItemTitle_type%1").arg(pictureType), m_textIndent, m_normalColor, m_checkedColor,
        CAppSkin::kPictureFile);
    // The bar spans the tool box: its picture is stretched to it, where a
    // background picture would repeat and show a cut second copy.
    sheet.replace(QLatin1String("background-image"), QLatin1String("border-image"));
    setStyleSheet(sheet);
}

void CToolBoxItem::setWidget(QWidget *page)
{
    m_page = page;
    if (page)
        page->hide();
}

void CToolBoxItem::setChecked(bool checked)
{
    if (m_page)
        m_page->setVisible(checked);
    QFont f = font();
    f.setWeight(checked ? QFont::Bold : QFont::Normal);
    setFont(f);
    QToolButton::setChecked(checked);
}

void CToolBoxItem::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, so QToolButton neither goes down nor emits clicked.
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void CToolBoxItem::enterEvent(QEnterEvent *event)
{
    m_bHover = true;
    QToolButton::enterEvent(event);
}

void CToolBoxItem::leaveEvent(QEvent *event)
{
    m_bHover = false;
    QToolButton::leaveEvent(event);
}

void CToolBoxItem::paintEvent(QPaintEvent *event)
{
    // The base draws the skin picture first, or it would cover the title.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor::fromRgb(isChecked() || m_bHover ? m_checkedColor : m_normalColor));
    // At width 200 and indent 10 the text has x from 10 up to 190.
    painter.drawText(QRect(m_textIndent, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
