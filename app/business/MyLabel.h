#pragma once

#include <QLabel>

// One screen of a TV-wall monitor (also its title, with the screen index
// -1): a label that shows a green border while it has the focus.
class CMyLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CMyLabel(QWidget *parent = nullptr, int screenIndex = 0);

    int screenIndex() const { return m_screenIndex; }
    void setScreenIndex(int index) { m_screenIndex = index; }
    // Without focus the label also drops a focus border it may show.
    void setFocusPolicy(Qt::FocusPolicy policy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_screenIndex;
};
