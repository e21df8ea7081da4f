#pragma once

#include "TVWallOption.h"

#include <QWidget>

// The TV-wall page. Not built yet: an empty page taking the mode switches.
class CTVWallPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTVWallPage(QWidget *parent = nullptr);

signals:
    // The wall's decoders changed (after a save).
    void updateDecorderSetting();

public slots:
    void changeEditMode(EDITMODE mode);
};
