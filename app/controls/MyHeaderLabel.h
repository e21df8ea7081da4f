#pragma once

#include <QFrame>

// A cell of a CMyTableItem: a frame that paints one text, left-aligned and
// vertically centred, 3 pixels from its left edge.
class CMyHeaderLabel : public QFrame
{
    Q_OBJECT
public:
    explicit CMyHeaderLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Shows from the next repaint.
    void setText(const QString &text) { m_text = text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
