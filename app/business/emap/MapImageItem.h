#pragma once

#include "MapLabelItem.h"

// A hot spot that links to another map (an IIMG element): "Map:<name>" with
// the map picture as icon.
class CMapImageItem : public CMapLabelItem
{
public:
    CMapImageItem(tinyxml2::XMLElement *element, bool editable, QGraphicsItem *parent = nullptr);
    CMapImageItem(const QString &text, bool editable, QGraphicsItem *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawIcon(QPainter *painter) override;
    // A link has no device: its label is set at construction.
    void initItem() override {}
};
