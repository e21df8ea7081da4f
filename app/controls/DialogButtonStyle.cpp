#include "DialogButtonStyle.h"

#include "AppPaths.h"

QString DialogButtonStyleSheet(bool focusShowsHover)
{
    const QString dir = CAppPaths::ResourcesDir() + QStringLiteral("/buttons/");
    const QString normal = dir + QStringLiteral("sys_bdbtn_normal.png");
    const QString hover = dir + QStringLiteral("sys_bdbtn_hover.png");
    const QString press = dir + QStringLiteral("sys_bdbtn_press.png");
    QString style = QStringLiteral("QToolButton{\nborder: 0px;\nbackground-image:url(\"%1\");\n}\n"
                                   "QToolButton:hover{\nbackground-image:url(\"%2\");\n}\n"
                                   "QToolButton:pressed{\nbackground-image:url(\"%3\");\n}\n")
                        .arg(normal, hover, press);
    if (focusShowsHover)
        style += QStringLiteral("\nQToolButton:focus {\nbackground-image:url(\"%1\");\n}").arg(hover);
    return style;
}
