#include "MyLabel.h"

namespace {
// Dark text: the screens are light, and the application's text colour is light.
const char kScreenLabelIdleStyle[] = "QLabel{border:1px solid gray;color:#555555;}";
const char kScreenLabelFocusStyle[] = "QLabel{border:1px solid lightgreen;color:#555555;}";
} // namespace

CMyLabel::CMyLabel(QWidget *parent, int screenIndex) : QLabel(parent), m_screenIndex(screenIndex) {}

void CMyLabel::setFocusPolicy(Qt::FocusPolicy policy)
{
    QLabel::setFocusPolicy(policy);
    if (policy == Qt::NoFocus)
        setStyleSheet(QString::fromLatin1(kScreenLabelIdleStyle));
}

QSize CMyLabel::sizeHint() const { return QSize(30, 30); }

QSize CMyLabel::minimumSizeHint() const { return QSize(30, 30); }

void CMyLabel::focusInEvent(QFocusEvent *event)
{
    setStyleSheet(QString::fromLatin1(kScreenLabelFocusStyle));
    QLabel::focusInEvent(event);
}

void CMyLabel::focusOutEvent(QFocusEvent *event)
{
    setStyleSheet(QString::fromLatin1(kScreenLabelIdleStyle));
    QLabel::focusOutEvent(event);
}
