#pragma once

#include <QWidget>

// The user management page. Not built yet: an empty page.
class CPersonnelManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit CPersonnelManagePage(QWidget *parent = nullptr);
};
