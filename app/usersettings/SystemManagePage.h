#pragma once

#include <QWidget>

// The system settings page. Not built yet: an empty page.
class CSystemManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CSystemManagePage(QWidget *parent = nullptr);
};
