/*
 * Holds a form widget in a frame and surrounds it with eight drag handles whose resize target is
 * the whole FormResizer, not the form. A drag resizes this widget, the zero-margin layouts pass
 * the new size down to the form, and the resize event moves the handles along. A handle's release
 * signal is forwarded as formWindowSizeChanged.
 */
#include "FormResizer.h"

#include <QFrame>
#include <QVBoxLayout>

namespace wdkit {

FormResizer::FormResizer(QWidget *parent) : QWidget(parent), m_frame(new QFrame)
{
    setWindowFlags(windowFlags() | Qt::SubWindow);
    setBackgroundRole(QPalette::Base);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    auto *inner = new QVBoxLayout(m_frame);
    inner->setContentsMargins(0, 0, 0, 0);

    m_handles.reserve(8);
    for (int d = SizeHandleRect::LeftTop; d <= SizeHandleRect::Left; ++d) {
        auto *handle = new SizeHandleRect(this, static_cast<SizeHandleRect::Direction>(d), this);
        connect(handle, &SizeHandleRect::mouseButtonReleased, this, &FormResizer::formWindowSizeChanged);
        m_handles.push_back(handle);
    }
    // The handles start in the off state, so this call raises them above the frame.
    setState(SelectionHandleActive);
    updateGeometry();
}

// The handles are children and go with the widget; only the list is ours.
FormResizer::~FormResizer() = default;

void FormResizer::setFormWindow(QWidget *form)
{
    QLayout *layout = m_frame->layout();
    // Only the layout item is deleted; the old form stays a child of the frame until it is
    // reparented.
    if (layout->count() > 0)
        delete layout->takeAt(0);
    m_formWindow = form;
    if (form)
        layout->addWidget(form);
}

void FormResizer::setState(SelectionHandleState state)
{
    for (SizeHandleRect *handle : m_handles)
        handle->setState(state);
}

void FormResizer::update()
{
    for (SizeHandleRect *handle : m_handles)
        handle->update();
}

void FormResizer::updateGeometry()
{
    const QRect g = m_frame->geometry();
    const int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    const int half = SizeHandleRect::kHandleSize / 2;
    // Indexed by Direction, so the order must match that enum. For a 200 x 100 frame at (0, 0),
    // half is 5 and Right lands at (195, 45), centred on the edge.
    const QPoint corners[8] = {
        {x - half, y - half},         {x + w / 2 - half, y - half},
        {x + w - half, y - half},     {x + w - half, y + h / 2 - half},
        {x + w - half, y + h - half}, {x + w / 2 - half, y + h - half},
        {x - half, y + h - half},     {x - half, y + h / 2 - half},
    };
    for (SizeHandleRect *handle : m_handles)
        handle->move(corners[handle->dir()]);
}

QSize FormResizer::decorationSize() const
{
    const int line = m_frame->lineWidth();
    return QSize(2 * line, 2 * line);
}

void FormResizer::resizeEvent(QResizeEvent *event)
{
    updateGeometry();
    QWidget::resizeEvent(event);
}

} // namespace wdkit
