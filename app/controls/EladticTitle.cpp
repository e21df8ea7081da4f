/*
 * Draws a section's title bar and keeps its open state. A left press goes through setChecked,
 * which stores the state, emits checked and renews the look, and then emits clicked. m_type
 * decides the look: type 0 swaps a border picture in the style sheet, other types have paintEvent
 * draw a triangle.
 */
#include "EladticTitle.h"

#include "GlobalAppData.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The triangle's width and the gap on either side of it.
constexpr int kEladticTriangleRoom = 18;

QString TitlePicture(bool open)
{
    return CGlobalAppData::Instance()->GetIconPath(open ? QStringLiteral("eladticck") : QStringLiteral("eladtic"),
                                                   QStringLiteral("MainWnd"));
}

} // namespace

CEladticTitle::CEladticTitle(const QString &text, int type)
    : QLabel(nullptr)
    , m_type(type)
    , m_title(text)
{
    // The #title selectors in the style sheets match this name; without it they would not apply.
    setObjectName(QStringLiteral("title"));
    int height = 20;
    if (m_type != 0)
        setStyleSheet(QStringLiteral("QFrame#title{font-size:12;color:#FFFFFF;}"));
    else
        height = QPixmap(TitlePicture(false)).height();
    setMinimumHeight(height);
    setMaximumHeight(height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    // The layout makes m_title a child of this label. As a member it is destroyed before the base
    // class deletes its children, so it is not deleted twice.
    layout->addWidget(&m_title);
}

CEladticTitle::CEladticTitle(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel#title{font-size:12;color:#FFFFFF;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&m_title);
}

void CEladticTitle::setTitle(const QString &text)
{
    m_type = 1;
    QFont bold = m_title.font();
    bold.setWeight(QFont::Bold);
    m_title.setFont(bold);
    m_title.setText(text);
    // Must come before width() is read, which would otherwise be that of the old text.
    m_title.adjustSize();
    // The triangle is drawn in the bar's last pixels, right of the text.
    const int indent = layout() ? layout()->contentsMargins().left() : 0;
    // With an indent of 10 and text 60 wide the bar is 10 + 60 + 18 = 88, so the text ends at 70
    // and the closed triangle spans 74 to 78.
    setFixedWidth(indent + m_title.width() + kEladticTriangleRoom);
}

void CEladticTitle::setEnablePress(bool enable)
{
    m_bEnablePress = enable;
}

void CEladticTitle::setChecked(bool open)
{
    m_bChecked = open;
    // Emitted on each call, even when the state stays the same; isChecked() already gives the new
    // state to the slots.
    emit checked(open);
    if (m_type == 0) {
        // Stretched to the bar: a section narrower than the picture would cut
        // it, a wider one repeat it.
        setStyleSheet(
            QStringLiteral("QFrame#title{border-image:url(%1);} QLabel{font-size:12;color:#FFFFFF;}")
                .arg(TitlePicture(open)));
    }
    update();
}

void CEladticTitle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bEnablePress) {
        setChecked(!m_bChecked);
        emit clicked();
    }
}

void CEladticTitle::paintEvent(QPaintEvent *event)
{
    // The painter ends with this block, before QLabel starts painting the same widget; two
    // painters must not be active on it at once.
    if (m_type != 0) {
        const int w = width();
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(CGlobalAppData::Instance()->Skin().mainColor));
        if (m_bChecked)
            painter.drawPolygon(QPolygon({QPoint(w - 16, 8), QPoint(w - 9, 8), QPoint(w - 13, 12)}));
        else
            painter.drawPolygon(QPolygon({QPoint(w - 10, 9), QPoint(w - 14, 5), QPoint(w - 14, 13)}));
    }
    QLabel::paintEvent(event);
}
