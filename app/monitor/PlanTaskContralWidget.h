#pragma once

#include <QWidget>

class CTourPlanList;

// The tour plan page of the tools section: the tour plan list, rebuilt each
// time the page is shown. GUI thread.
class CPlanTaskContralWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CPlanTaskContralWidget(QWidget *parent = nullptr);

    void translations() {}
    CTourPlanList *TourPlanList() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CTourPlanList *m_list = nullptr;
};
