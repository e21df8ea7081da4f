/*
 * Reads a picture's name from a skin settings file, joins it to the icons folder fetched once at
 * construction, and puts the picture on the button.
 */
#include "PictureIcon.h"

#include "GlobalIconData.h"
#include "SkinFile.h"

#include <QIcon>
#include <QPixmap>
#include <QSettings>

CPictureIcon::CPictureIcon(QWidget *parent) :
    QToolButton(parent), m_iconsPath(CGlobalIconData::Instance()->GetIconPath(QString()))
{
}

void CPictureIcon::setPicIcon(const QString &key, bool background, const QString &fileName)
{
    const QSettings file(viewpane::detail::SkinFilePath(m_iconsPath, fileName), QSettings::IniFormat);
    const QString path =
        m_iconsPath + QLatin1Char('/') + viewpane::detail::SkinText(file, QStringLiteral("ViewPane/") + key);
    if (background) {
        // Replaces the button's whole style sheet and leaves an icon set by an earlier call in
        // place.
        setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + path + QStringLiteral(")}"));
        return;
    }
    const QPixmap picture(path);
    setIconSize(picture.size());
    setIcon(QIcon(picture));
}
