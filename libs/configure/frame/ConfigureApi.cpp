// The library's front door: the functions the host calls.
#include "Configure.h"

#include "ConfigureWidget.h"
#include "DigiChannel.h"
#include "frame/MultiLanguage.h"

using wdconf::ConfigureWidget;
using wdconf::g_configWidget;

// A second call keeps the existing window and still answers 1, so its parent argument is ignored.
int Configure_Init(QWidget *parent)
{
    if (g_configWidget)
        return 1;
    g_configWidget = new ConfigureWidget(parent);
    g_configWidget->hide();
    return 1;
}

int Configure_SetCallbackFunc(void *getParam, void *setParam, unsigned long user)
{
    ConfigureWidget::SetCallbackFunc(getParam, setParam, user);
    return 1;
}

int Configure_SetCancelFunc(void *cancel)
{
    ConfigureWidget::SetCancelFunc(cancel);
    return 1;
}

int Configure_Language(QString path)
{
    wdconf::CMultiLanguage::SetIniFileName(path);
    return 1;
}

int Configure_Refresh()
{
    // The window is shown only when Refresh's read of the general record succeeds; the caller gets
    // 1 either way.
    if (g_configWidget && g_configWidget->Refresh())
        g_configWidget->setVisible(true);
    return 1;
}

int Configure_MoveWindow(QRect *rect, bool show)
{
    if (!g_configWidget)
        return 1;
    if (show) {
        // A null rect shows the window with the geometry it already has.
        if (rect)
            g_configWidget->setGeometry(*rect);
        g_configWidget->setVisible(true);
    } else {
        g_configWidget->hide();
    }
    return 1;
}

int Configure_UnInit()
{
    ConfigureWidget *window = g_configWidget;
    // Cleared before the delete, so that code running during destruction finds null in the global
    // rather than a half-destroyed window.
    g_configWidget = nullptr;
    delete window;
    // No search thread of a digital channel dialog outlives the library.
    wdconf::DigiWaitForSearches();
    return 1;
}
