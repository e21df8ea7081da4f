#include "tvwall/MyLabel.h"

#include "GlobalAppData.h"

namespace {
// A screen without the focus and with it, from the skin.
QString ScreenLabelStyle(bool focus)
{
    return CGlobalAppData::Instance()->GetUIStyleSheet(focus ? QStringLiteral("/TVWall/screenFocus")
                                                             : QStringLiteral("/TVWall/screen"),
                                                       CAppSkin::kOemStyleFile);
}
} // namespace

CMyLabel::CMyLabel(QWidget *parent, int screenIndex) : QLabel(parent), m_screenIndex(screenIndex) {}

void CMyLabel::setFocusPolicy(Qt::FocusPolicy policy)
{
    QLabel::setFocusPolicy(policy);
    if (policy == Qt::NoFocus) {
        m_selected = false;
        setStyleSheet(ScreenLabelStyle(false));
    }
}

void CMyLabel::setSelected(bool selected)
{
    m_selected = selected;
    setStyleSheet(ScreenLabelStyle(selected || hasFocus()));
}

// Every screen asks for the same size, so that they share the monitor
// equally; the title asks for its text.
QSize CMyLabel::sizeHint() const
{
    return m_screenIndex < 0 ? QLabel::sizeHint() : QSize(30, 30);
}

QSize CMyLabel::minimumSizeHint() const
{
    return m_screenIndex < 0 ? QLabel::minimumSizeHint() : QSize(30, 30);
}

void CMyLabel::focusInEvent(QFocusEvent *event)
{
    setStyleSheet(ScreenLabelStyle(true));
    QLabel::focusInEvent(event);
}

void CMyLabel::focusOutEvent(QFocusEvent *event)
{
    setStyleSheet(ScreenLabelStyle(m_selected));
    QLabel::focusOutEvent(event);
}
