#pragma once

#include "VideoWidget.h"

// A pane of the live view: title bar shown.
class CMonitorWidget : public CVideoWidget {
    Q_OBJECT
public:
    CMonitorWidget(QWidget *container, int index);
};
