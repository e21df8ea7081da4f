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
    // The entry's own number, never reused in the process: a drag carries
    // it, never the entry's address.
    quint64 m_ticket = 0;
    // Its picture has been read: only then may it be linked.
    bool m_bPictureRead = false;
};
