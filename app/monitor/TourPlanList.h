#pragma once

#include "MyCtrlList.h"

// The tour plans of the logged-in user, one row each with an execute toggle;
// at most one plan runs. GUI thread.
class CTourPlanList : public CMyCtrlList
{
    Q_OBJECT
public:
    explicit CTourPlanList(QWidget *parent = nullptr);
    ~CTourPlanList() override;

    void AddAllListItem();
    void CleanListItem();

public slots:
    // Rebuilds the rows, only for a user with the tour plan right.
    void slot_itemUpdate();
    void slot_changeTourPlan(int plan, bool execute);
};
