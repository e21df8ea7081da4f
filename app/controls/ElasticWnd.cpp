/*
 * Stacks a title above a centre widget and shows or hides the centre when the title is pressed. An
 * event filter sees the press first and flips the section, then lets it through, so that a
 * CEladticTitle flips its own mark from the same press. The two keep separate states, which
 * setExpanding and setFixExpand set together for an elastic title.
 */
#include "ElasticWnd.h"

#include "EladticTitle.h"

#include <QMouseEvent>
#include <QVBoxLayout>

CElasticWnd::CElasticWnd(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(1, 0, 1, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
}

CElasticWnd::~CElasticWnd() = default;

// Takes ownership and deletes the previous title, so pass a different widget or null. Inserted at
// 0, the title stays above the centre whichever is set first.
void CElasticWnd::setTitleWidget(QWidget *title, bool elastic)
{
    if (m_titleWidget) {
        m_layout->removeWidget(m_titleWidget);
        delete m_titleWidget;
    }
    m_bElasticTitle = elastic;
    m_titleWidget = title;
    if (!title)
        return;
    title->installEventFilter(this);
    m_layout->insertWidget(0, title);
}

void CElasticWnd::setCenterWidget(QWidget *center)
{
    if (m_centerWidget) {
        m_layout->removeWidget(m_centerWidget);
        delete m_centerWidget;
    }
    m_centerWidget = center;
    if (center)
        m_layout->addWidget(center);
}

// Unlike a press, this does not emit expanded.
void CElasticWnd::setExpanding(bool expand)
{
    if (m_centerWidget)
        m_centerWidget->setVisible(expand);
    if (m_bElasticTitle)
        if (auto *title = qobject_cast<CEladticTitle *>(m_titleWidget))
            title->setChecked(expand);
    m_bExpanded = expand;
}

void CElasticWnd::setFixExpand(bool fix)
{
    m_bFixExpand = fix;
    if (!fix)
        return;
    if (m_centerWidget)
        m_centerWidget->show();
    auto *title = m_bElasticTitle ? qobject_cast<CEladticTitle *>(m_titleWidget) : nullptr;
    if (title)
        title->setChecked(true);
    m_bExpanded = true;
    // The filter ignores presses by itself when fixed, but the title would still flip its mark.
    if (title)
        title->setEnablePress(false);
}

void CElasticWnd::setAutoExpand(bool autoExpand)
{
    m_bKeepExpanded = !autoExpand;
}

void CElasticWnd::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void CElasticWnd::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

// Sets the centre's visibility and returns the outcome: while m_bKeepExpanded is set, a call with
// false still shows it, emits expanded and returns true.
bool CElasticWnd::isExpanding(bool expand)
{
    const bool show = expand || m_bKeepExpanded;
    if (m_centerWidget)
        m_centerWidget->setVisible(show);
    if (show)
        emit expanded(this);
    return show;
}

bool CElasticWnd::eventFilter(QObject *watched, QEvent *event)
{
    // QWidget handles a double click as another press, so the filter counts it too and stays in
    // step with the title.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_titleWidget && press && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (!m_bFixExpand) {
            const bool open = m_bKeepExpanded || !m_bExpanded;
            if (m_centerWidget)
                m_centerWidget->setVisible(open);
            m_bExpanded = open;
            if (open)
                emit expanded(this);
        }
        emit sig_activeWidget();
    }
    return QWidget::eventFilter(watched, event);
}
