// The one widget call of the language module: kept here so that the core
// library stays free of widgets.
#include "InitLanguage.h"

#include <QWidget>

void CInitLanguage::SetWndStaticText(QWidget *widget) const
{
    if (!widget)
        return;
    const QString title = widget->windowTitle();
    if (!title.isEmpty())
        widget->setWindowTitle(ConvertString(title));
}
