// Feeds arbitrary text to the e-map file reader as the windows read it: the
// repair of missing parts, the id counter, the hot-spot keys and attributes
// of every scene, then the printer that saves it.
#include "MapInfoFile.h"

#include <QByteArray>
#include <QString>
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    CMapInfoFile file;
    file.LoadText(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)),
                  QStringLiteral("/nonexistent/maps/map.info"));
    if (!file.ImgInfo() || !file.MapInfo() || !file.GlobalId())
        __builtin_trap();
    for (tinyxml2::XMLElement *img = file.ImgInfo()->FirstChildElement(); img; img = img->NextSiblingElement()) {
        file.FindImg(CMapInfoFile::IntAttribute(img, "id"));
        CMapInfoFile::TextAttribute(img, "name");
    }
    for (tinyxml2::XMLElement *scene = file.MapInfo()->FirstChildElement("SCENE"); scene;
         scene = scene->NextSiblingElement("SCENE")) {
        for (tinyxml2::XMLElement *spot = scene->FirstChildElement(); spot; spot = spot->NextSiblingElement()) {
            const int key = CMapInfoFile::HotSpotKey(spot);
            if (key < -1)
                __builtin_trap();
            CMapInfoFile::ChannelTypeOf(spot);
            CMapInfoFile::IntAttribute(spot, "posx");
            CMapInfoFile::IntAttribute(spot, "posy");
        }
    }
    const int id = file.TakeMapId();
    if (id != 0) {
        file.AppendImg(id, QStringLiteral("n"), QStringLiteral("p.png"), QString());
        file.AppendScene(id);
    }
    tinyxml2::XMLPrinter printer;
    file.Document().Print(&printer);
    return 0;
}
