#pragma once

#include <QWidget>

// The business page. Not built yet: an empty page.
class CBusManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CBusManagePage(QWidget *parent = nullptr);

public slots:
    void slot_showBusImage() { show(); }
};
