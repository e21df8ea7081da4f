#include "TVWallFile.h"

#include "AtomicFile.h"
#include "FileCaps.h"
#include "XmlModelFile.h"

#include <tinyxml2.h>

namespace {

// The monitors the wall would read, counted no further than one past the most.
int CountWallMonitors(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("TVWALL");
    if (!root || !TVWallFile::HasWallSize(*root))
        return 0;
    int monitors = 0;
    for (const tinyxml2::XMLElement *element = root->FirstChildElement("MONITOR");
         element && TVWallFile::ReadsAsMonitor(*element) && monitors <= TVWallFile::kMostMonitors;
         element = element->NextSiblingElement())
        ++monitors;
    return monitors;
}

} // namespace

namespace TVWallFile {

bool HasWallSize(const tinyxml2::XMLElement &root)
{
    return root.Attribute("WIDTH") && root.Attribute("HEIGHT");
}

bool ReadsAsMonitor(const tinyxml2::XMLElement &element)
{
    for (const char *name : {"LEFT", "TOP", "WIDTH", "HEIGHT", "DEVID"})
        if (!element.Attribute(name))
            return false;
    return true;
}

int Load(tinyxml2::XMLDocument &doc, const QString &path, QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    // A file larger than the program writes would cost its parse before the
    // count could refuse it.
    if (XmlModelFile::LoadXmlModel(doc, path.toUtf8().constData(), kMaxTVWallFileBytes) != 0)
        return -102;
    if (CountWallMonitors(doc) <= kMostMonitors)
        return 0;
    doc.Clear();
    // Kept aside, so that no save of an empty wall replaces it.
    const QString aside =
        AtomicFile::SetAsideDamaged(path,
                                    CReason(QT_TR_NOOP("Reason.more than %1 monitors, the most a wall holds"),
                                            {QString::number(kMostMonitors)}));
    if (keptAs)
        *keptAs = aside;
    return kTooManyMonitors;
}

} // namespace TVWallFile
