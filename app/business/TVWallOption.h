#pragma once

#include <QWidget>

// What the TV-wall page edits: the wall's layout or the monitor plan.
enum EDITMODE { EDIT_TVWALL = 0, EDIT_MONITORPLAN = 1 };

// The TV-wall selector of the business page. Not built yet: an empty widget
// that reports mode switches.
class CTVWallOption : public QWidget
{
    Q_OBJECT
public:
    explicit CTVWallOption(QWidget *parent = nullptr);

signals:
    void editModeChanged(EDITMODE mode);
};
