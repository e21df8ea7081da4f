/*
 * Takes its style from the skin once, at construction, and emits its pane sizes after each resize
 * and show event.
 */
#include "Splitter.h"

#include "GlobalAppData.h"

CSplitter::CSplitter(QWidget *parent)
    : QSplitter(parent)
{
    setStyleSheet(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/ListHead_Split"),
                                                              CAppSkin::kOemStyleFile));
}

void CSplitter::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the panes first, so sizes() reads the new layout.
    QSplitter::resizeEvent(event);
    QList<int> panes = sizes();
    emit splitterMoved(panes);
}

void CSplitter::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    QList<int> panes = sizes();
    emit splitterMoved(panes);
}
