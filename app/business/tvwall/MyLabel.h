#pragma once

#include <QLabel>

// One screen of a TV-wall monitor (also its title, with the screen index
// -1): a label that shows the skin's focus look while it has the focus or is
// the chosen screen of the wall, whose channel the page shows.
class CMyLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
public:
    explicit CMyLabel(QWidget *parent = nullptr, int screenIndex = 0);

    int screenIndex() const { return m_screenIndex; }
    void setScreenIndex(int index) { m_screenIndex = index; }
    // Without focus the label also drops a focus border it may show, and is
    // no longer the chosen screen.
    void setFocusPolicy(Qt::FocusPolicy policy);
    // The chosen screen keeps its look after the focus has moved on.
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_screenIndex;
    bool m_selected = false;
};
