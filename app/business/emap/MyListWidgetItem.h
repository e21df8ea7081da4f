#pragma once

#include <QListWidgetItem>

namespace tinyxml2 { class XMLElement; }

// An entry of the e-map editor's map-source list: it stands for one IMG
// element of the editor's document (not owned).
class CMyListWidgetItem : public QListWidgetItem
{
public:
    CMyListWidgetItem(const QIcon &icon, const QString &text, QListWidget *list = nullptr)
        : QListWidgetItem(icon, text, list)
    {
    }

    tinyxml2::XMLElement *m_pMapSource = nullptr;
};
