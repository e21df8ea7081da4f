/*
 * Stacks a title above a collapsible center widget and opens or closes the center when the title
 * is clicked. The title's mouse events arrive through an event filter installed by setTitleWidget;
 * m_expanded holds the state a click toggles, unless m_fixed blocks it. Replacing either widget
 * deletes the old one.
 */
#include "ConfElasticWnd.h"

#include "ElaticTitle.h"
#include "LeftCenterBase.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace wdconf {

CConfElasticWnd::CConfElasticWnd(QWidget *parent, ElasticType type) : QWidget(parent), m_type(type)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 0, 1, 0);
    m_layout->setSpacing(1);
    m_layout->setAlignment(Qt::AlignTop);
}

void CConfElasticWnd::setTitleWidget(QWidget *title)
{
    if (m_title) {
        m_layout->removeWidget(m_title);
        delete m_title;
    }
    m_title = title;
    if (!title)
        return;
    title->setParent(this);
    title->installEventFilter(this);
    m_layout->insertWidget(0, title);
}

void CConfElasticWnd::setCenterWidget(QWidget *center)
{
    if (m_center) {
        m_layout->removeWidget(m_center);
        delete m_center;
    }
    m_center = center;
    if (center) {
        center->setParent(this);
        m_layout->addWidget(center);
    }
}

// Detaches the center without deleting it: it stays a child of this window, but later calls no
// longer reach it.
void CConfElasticWnd::delCenterWidget()
{
    if (!m_center)
        return;
    if (qobject_cast<CLeftCenterBase *>(m_center))
        CLeftCenterBase::ReSetBtnState();
    m_layout->removeWidget(m_center);
    m_center = nullptr;
}

void CConfElasticWnd::setExpanding(bool expand)
{
    if (m_center)
        m_center->setVisible(expand);
    if (auto *title = qobject_cast<CElaticTitle *>(m_title))
        title->setChecked(expand);
    m_expanded = expand;
}

// Fixing opens the section at once; releasing only clears the flag and leaves the section as it
// is.
void CConfElasticWnd::setFixExpand(bool fixed)
{
    m_fixed = fixed;
    if (!fixed)
        return;
    if (m_center)
        m_center->setVisible(true);
    if (auto *title = qobject_cast<CElaticTitle *>(m_title))
        title->setChecked(true);
    m_expanded = true;
}

bool CConfElasticWnd::isExpanding(bool bExpand)
{
    const bool show = bExpand || m_keepOpen;
    if (m_center)
        m_center->setVisible(show);
    if (show)
        emit expanded(this);
    return show;
}

void CConfElasticWnd::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void CConfElasticWnd::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

bool CConfElasticWnd::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends a double-click event in place of the second press, so both types are handled to
    // make two quick clicks toggle twice. sig_activeWidget is emitted for a fixed section too, and
    // the event still goes on to the title.
    if (watched == m_title && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (!m_fixed) {
            const bool show = !m_expanded || m_keepOpen;
            if (m_center)
                m_center->setVisible(show);
            if (show)
                emit expanded(this);
            m_expanded = show;
        }
        emit sig_activeWidget();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wdconf
