#pragma once

#include "SizeHandleRect.h"

#include <QRect>
#include <QWidget>

#include <vector>

class QFrame;

namespace wdkit {

// A frame around one form widget with eight size handles at its edges and
// corners; the right, bottom and bottom-right handles resize it.
class FormResizer : public QWidget {
    Q_OBJECT
public:
    explicit FormResizer(QWidget *parent = nullptr);
    ~FormResizer() override;

    // Puts the widget into the frame in place of the one held so far (which
    // is taken out of the layout, not deleted). Null leaves the frame empty.
    void setFormWindow(QWidget *form);
    QWidget *formWindow() const { return m_formWindow; }

    void setState(SelectionHandleState state);
    // Repaints the handles.
    void update();
    // Places the handles on the inner frame's edges and corners.
    void updateGeometry();
    QSize decorationSize() const;

    // The handles in direction order.
    const std::vector<SizeHandleRect *> &handles() const { return m_handles; }

signals:
    void formWindowSizeChanged(const QRect &oldGeo, const QRect &newGeo);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *m_frame;
    std::vector<SizeHandleRect *> m_handles;
    QWidget *m_formWindow = nullptr;
};

} // namespace wdkit
