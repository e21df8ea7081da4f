#pragma once

#include "MyListItem.h"

class QToolButton;

// A row of the tour plan list: the plan's name and an execute toggle at its
// right end, without the close cross. The row's role-32 value is its plan
// index. GUI thread.
class CTourPlanListItem : public CMyListItem
{
    Q_OBJECT
public:
    explicit CTourPlanListItem(QWidget *list = nullptr);

    void setText(const QString &text);
    // Sets the toggle without emitting anything.
    void setBtnState(bool checked);
    bool getBtnstate() const;
    QToolButton *ExecuteButton() const { return m_BtnExecute; }

signals:
    void sig_TourChanged(int plan, bool execute);

public slots:
    void slot_executeTourChanged(bool checked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_BtnExecute = nullptr;
};
