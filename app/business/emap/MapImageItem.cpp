/*
 * Specialises the label item for links to other maps by changing its text, type and icon, while
 * painting stays with the base class.
 */
#include "MapImageItem.h"

#include "InitLanguage.h"
#include "MapInfoFile.h"

#include <QPainter>
#include <QPixmap>

CMapImageItem::CMapImageItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(element, editable, parent)
{
    // With "Map" untranslated, the name Lobby gives "Map:Lobby"; without a name attribute the text
    // ends at the colon.
    m_strText = QStringLiteral("%1:%2").arg(Tr("Map"), CMapInfoFile::TextAttribute(element, "name"));
    m_nType = MapLink;
}

CMapImageItem::CMapImageItem(const QString &text, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(text, editable, parent)
{
    m_nType = MapLink;
}

void CMapImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    CMapLabelItem::paint(painter, option, widget);
}

void CMapImageItem::drawIcon(QPainter *painter)
{
    painter->drawPixmap(iconPosition(), QPixmap(QStringLiteral(":/images/map_scene.png")));
}
