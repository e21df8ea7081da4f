#pragma once

#include <QToolButton>

// A button of CItemButtonBox: a left press reports pressed(this), then the
// tool button handles the press as usual.
class CItemButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CItemButton(QWidget *parent = nullptr);
    CItemButton(const QString &text, QWidget *parent = nullptr);

    void setFixedWidthHeight(int width, int height);

signals:
    void pressed(QWidget *button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
