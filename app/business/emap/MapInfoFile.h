#pragma once

#include "Reason.h"

#include <QByteArray>
#include <QString>
#include <tinyxml2.h>

#include <cstdint>

// One window's copy of an operator's e-map file ("<user dir>/maps/map.info"):
// the map sources (IMG under IMGINFO), the hot spots of each shown map (IDEV
// and IIMG under SCENE, under MAPINFO) and the counter of map-source ids
// (GlobalID). The viewer and the editor keep one each; the scenes and hot
// spots of a window point into its document. GUI thread only.
class CMapInfoFile
{
public:
    enum class LoadState
    {
        Read,    // the file was read
        Missing, // no file (or an empty or blank one): the skeleton
        Damaged, // the file is there but could not be read: the skeleton
    };

    // The largest map-source or device id a hot-spot key can hold, and the
    // largest channel.
    static constexpr std::int64_t kMaxKeyId = 2097151;
    static constexpr int kMaxKeyChannel = 511;
    // GlobalID of a new file: the first map source gets 10001.
    static constexpr int kFirstCounter = 10000;

    CMapInfoFile() = default;
    CMapInfoFile(const CMapInfoFile &) = delete;
    CMapInfoFile &operator=(const CMapInfoFile &) = delete;

    // "<user dir>/maps" and the file in it, for the logged-in operator.
    static QString MapsFolder();
    static QString DefaultPath();

    // Reads path into the document, replacing what it held. A file that cannot
    // be read leaves the skeleton (GlobalID 10000, empty IMGINFO and MAPINFO);
    // a damaged one is left on disk until the first Save moves it aside. A read
    // root lacking GlobalID (or its id), IMGINFO or MAPINFO gets them added.
    // The counter starts past every map id the file names (IMG, SCENE and
    // IIMG), whatever GlobalID says, so no id is handed out twice.
    LoadState Load(const QString &path);
    // The same for the text of a file read from path (saves go there).
    LoadState LoadText(const QByteArray &text, const QString &path);
    LoadState State() const { return m_state; }
    QString Path() const { return m_path; }

    // Writes the document atomically to the path it was read from, creating
    // the folder. A damaged file is moved aside first; when it cannot be
    // moved nothing is written. False, with a reason, when nothing was saved.
    bool Save(CReason *error = nullptr);

    tinyxml2::XMLDocument &Document() { return m_doc; }
    tinyxml2::XMLElement *Root() { return m_doc.FirstChildElement(); }
    tinyxml2::XMLElement *ImgInfo();
    tinyxml2::XMLElement *MapInfo();
    tinyxml2::XMLElement *GlobalId();

    // The counter of handed-out map-source ids.
    int Counter() const { return m_counter; }
    // Hands out the next map-source id and records it in GlobalID at once;
    // 0 when no id that a hot-spot key can hold is left.
    int TakeMapId();
    // Whether TakeMapId has an id left to hand out.
    bool HasMapIdLeft() const;

    // Appends an IMG (id, name, image, desc, parentid 0) to IMGINFO.
    tinyxml2::XMLElement *AppendImg(int id, const QString &name, const QString &image,
                                    const QString &desc);
    // The IMG or SCENE of a map id, or null.
    tinyxml2::XMLElement *FindImg(int id);
    tinyxml2::XMLElement *FindScene(int id);
    // Appends an empty SCENE for a map id to MAPINFO.
    tinyxml2::XMLElement *AppendScene(int id);

    // The hot-spot key of an IDEV or IIMG element: id * 1024 + channel type *
    // 512 + channel (a link: id * 1024). An IDEV without channelType is a
    // video channel. -1 when the element has no id or its values are out of
    // range (id 0..kMaxKeyId, channel 0..kMaxKeyChannel, type 0 or 1).
    static int HotSpotKey(const tinyxml2::XMLElement *element);
    static int MakeKey(std::int64_t id, std::int64_t channel, std::int64_t channelType);
    // The channel type an IDEV stands for: its channelType, 1 when absent.
    static int ChannelTypeOf(const tinyxml2::XMLElement *element);

    // The picture file of an IMG image value inside the maps folder, or an
    // empty text when the value is not one plain file name.
    static QString PicturePath(const QString &image);
    // The same inside that maps folder: on any thread.
    static QString PicturePathIn(const QString &mapsFolder, const QString &image);

    // An integer attribute; fallback when absent or not a number in range.
    static int IntAttribute(const tinyxml2::XMLElement *element, const char *name, int fallback = 0);
    static QString TextAttribute(const tinyxml2::XMLElement *element, const char *name);

private:
    void MakeSkeleton();
    void Repair();
    // The largest map id of IMG, SCENE and IIMG elements, or 0.
    int LargestMapId();

    tinyxml2::XMLDocument m_doc;
    QString m_path;
    CReason m_damage;
    LoadState m_state = LoadState::Missing;
    int m_counter = kFirstCounter;
};
