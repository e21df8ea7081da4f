#pragma once

#include "VideoWidget.h"

class QLabel;

// A pane of the live view: title bar shown, with a mark at its right end
// while the pane's channel records locally.
class CMonitorWidget : public CVideoWidget {
    Q_OBJECT
public:
    CMonitorWidget(QWidget *container, int index);

    bool RecordMarkShown() const;

protected slots:
    void slot_setBtnCheck(Btn_type_EX btnType, bool bCheck) override;
    void slot_resetWnd() override;

private:
    QLabel *m_recordMark = nullptr;
};
