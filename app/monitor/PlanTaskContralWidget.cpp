/*
 * Lays out the tour plan page as a single CTourPlanList at the top of a column and has the list
 * update itself whenever the page is shown.
 */
#include "PlanTaskContralWidget.h"

#include "GlobalAppData.h"
#include "TourPlanList.h"

#include <QVBoxLayout>

CPlanTaskContralWidget::CPlanTaskContralWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPlanTaskContralWidget"));
    resize(240, 130);
    setMinimumSize(240, 115);
    setMaximumSize(255, 1000);
    setWindowTitle(QStringLiteral("Form"));
    CGlobalAppData *app = CGlobalAppData::Instance();
    if (app->GetOEMType() == CGlobalAppData::OEM_TARVO)
        setStyleSheet(QStringLiteral("background:rgb(0,0,0);"));
    else
        setStyleSheet(QStringLiteral("border:0px solid rgb(0,0,0);%1")
                          .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"),
                                                    CAppSkin::kOemStyleFile)));
    m_list = new CTourPlanList(this);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // With this constraint the layout replaces the page's minimum size by what its contents need,
    // so the 240 by 115 above holds only until the layout is first activated.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(1, 1, 0, 0);
    layout->addWidget(m_list);
}

void CPlanTaskContralWidget::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event.
    m_list->slot_itemUpdate();
    QWidget::showEvent(event);
}
