/*
 * Keeps the e-map data as one XML document in memory and moves it to and from disk. Load() reads a
 * file of limited size and passes its text to LoadText(), which parses it and then either repairs
 * missing sections or falls back to an empty skeleton, so later lookups and appends find their
 * parents. The load state carries over to Save(), which moves a damaged file aside before writing.
 * New map ids come from a counter held both in m_counter and in the GlobalID element.
 */
#include "MapInfoFile.h"

#include "AtomicFile.h"
#include "DataCenter.h"
#include "FileCaps.h"
#include "SafeFileName.h"
#include "XmlModelFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using tinyxml2::XMLElement;

QString CMapInfoFile::MapsFolder()
{
    return CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
}

QString CMapInfoFile::DefaultPath()
{
    return MapsFolder() + QStringLiteral("/map.info");
}

CMapInfoFile::LoadState CMapInfoFile::Load(const QString &path)
{
    bool missing = false;
    const CReason problem = AtomicFile::WholeFileProblem(path, kMaxOperatorXmlBytes, &missing);
    // An absent or empty file is a normal start and not damage: it gives a skeleton with the state
    // Missing and no damage report.
    if (missing || problem.Is(AtomicFile::kEmptyFile))
        return LoadText(QByteArray(), path);
    QByteArray text;
    CReason damage = problem;
    if (damage.IsEmpty()) {
        QFile file(path);
        // One byte more than the limit is asked for, so a file that grew after the check shows up
        // as too large instead of being cut silently.
        if (file.open(QIODevice::ReadOnly))
            text = file.read(kMaxOperatorXmlBytes + 1);
        if (!file.isOpen() || file.error() != QFileDevice::NoError || text.size() > kMaxOperatorXmlBytes)
            damage = CReason(QT_TR_NOOP("Reason.it cannot be read"), {}, file.errorString());
    }
    // Damage found before parsing does not go through LoadText(), so the same reset is done here.
    // The path is kept because Save() needs it to set the file aside.
    if (!damage.IsEmpty()) {
        m_doc.Clear();
        m_path = path;
        m_state = LoadState::Damaged;
        m_damage = damage;
        MakeSkeleton();
        AtomicFile::ReportDamaged(path, m_damage, QString());
        m_counter = IntAttribute(GlobalId(), "id", kFirstCounter);
        return m_state;
    }
    return LoadText(text, path);
}

CMapInfoFile::LoadState CMapInfoFile::LoadText(const QByteArray &text, const QString &path)
{
    m_doc.Clear();
    m_path = path;
    m_damage = CReason();
    m_state = LoadState::Read;
    if (text.isEmpty()) {
        m_state = LoadState::Missing;
    } else {
        const tinyxml2::XMLError error = m_doc.Parse(text.constData(), static_cast<size_t>(text.size()));
        // Text of nothing but white space counts as missing too.
        if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
            m_state = LoadState::Missing;
        } else if (error != tinyxml2::XML_SUCCESS) {
            m_state = LoadState::Damaged;
            m_damage = XmlModelFile::XmlParseFailure(m_doc);
        } else if (!m_doc.FirstChildElement()) {
            // Text or comments alone parse, but there is no map data to repair.
            m_state = LoadState::Damaged;
            m_damage = CReason(QT_TR_NOOP("Reason.no root element"));
        }
    }
    if (m_state != LoadState::Read) {
        // What a failed parse kept is dropped: the window works on a clean
        // skeleton and never mixes it with half a file.
        m_doc.Clear();
        MakeSkeleton();
    } else {
        Repair();
    }
    if (m_state == LoadState::Damaged)
        AtomicFile::ReportDamaged(path, m_damage, QString());
    // Has to follow the repair or the skeleton, which make sure GlobalID exists. The larger value
    // wins: a stored counter of 5 beside a scene with id 9 gives 9, so the next id handed out is
    // 10.
    m_counter = std::max(IntAttribute(GlobalId(), "id", kFirstCounter), LargestMapId());
    return m_state;
}

// Expects an empty m_doc, which its callers clear first; otherwise the new root would land behind
// an old one.
void CMapInfoFile::MakeSkeleton()
{
    XMLElement *root = m_doc.NewElement("EMAPDATA");
    m_doc.InsertEndChild(root);
    XMLElement *global = m_doc.NewElement("GlobalID");
    global->SetAttribute("id", kFirstCounter);
    root->InsertEndChild(global);
    root->InsertEndChild(m_doc.NewElement("IMGINFO"));
    root->InsertEndChild(m_doc.NewElement("MAPINFO"));
}

void CMapInfoFile::Repair()
{
    XMLElement *root = Root();
    XMLElement *global = root->FirstChildElement("GlobalID");
    if (!global) {
        global = m_doc.NewElement("GlobalID");
        root->InsertFirstChild(global);
    }
    // Goes right behind GlobalID, which gives the same order as in MakeSkeleton().
    if (!root->FirstChildElement("IMGINFO"))
        root->InsertAfterChild(global, m_doc.NewElement("IMGINFO"));
    if (!root->FirstChildElement("MAPINFO"))
        root->InsertEndChild(m_doc.NewElement("MAPINFO"));
    // A counter put back starts past the ids the file already has.
    std::int64_t counter = 0;
    // A number outside the 32-bit range, such as 3000000000, is replaced just like one that does
    // not parse. A negative one that fits stays in the element, and LoadText() raises only
    // m_counter above it.
    if (!XmlModelFile::XmlParseInt64(global->Attribute("id"), counter) || counter < INT32_MIN
        || counter > INT32_MAX)
        global->SetAttribute("id", std::max(kFirstCounter, LargestMapId()));
}

// Covers IMG, SCENE and the IIMG links inside scenes, but not IDEV elements. The result is at
// least 0, because unreadable ids count as 0 and negative ones lose against the start value.
int CMapInfoFile::LargestMapId()
{
    int largest = 0;
    const auto take = [&largest](const XMLElement *element) {
        largest = std::max(largest, IntAttribute(element, "id", 0));
    };
    if (XMLElement *images = ImgInfo())
        for (XMLElement *img = images->FirstChildElement("IMG"); img; img = img->NextSiblingElement("IMG"))
            take(img);
    if (XMLElement *maps = MapInfo()) {
        for (XMLElement *scene = maps->FirstChildElement("SCENE"); scene; scene = scene->NextSiblingElement("SCENE")) {
            take(scene);
            for (XMLElement *link = scene->FirstChildElement("IIMG"); link; link = link->NextSiblingElement("IIMG"))
                take(link);
        }
    }
    return largest;
}

bool CMapInfoFile::Save(CReason *error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = CReason(QT_TR_NOOP("Reason.no file was read"));
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return AtomicFile::NotSaved(m_path, CReason(QT_TR_NOOP("Reason.the folder %1 cannot be made"), {folder}),
                                    error);
    // If the damaged file cannot be moved aside, the save stops here, so that file is not
    // overwritten.
    if (m_state == LoadState::Damaged && QFileInfo::exists(m_path)
        && AtomicFile::SetAsideDamaged(m_path, m_damage).isEmpty())
        return AtomicFile::NotSaved(m_path, CReason(QT_TR_NOOP("Reason.the unreadable file could not be moved aside")),
                                    error);
    if (!AtomicFile::SaveXml(m_doc, m_path, false, error))
        return false;
    // Reached only after a successful write. A failed one leaves the state Damaged, and the next
    // Save() sets aside whatever then lies at the path.
    m_state = LoadState::Read;
    m_damage = CReason();
    return true;
}

XMLElement *CMapInfoFile::ImgInfo()
{
    XMLElement *root = Root();
    return root ? root->FirstChildElement("IMGINFO") : nullptr;
}

XMLElement *CMapInfoFile::MapInfo()
{
    XMLElement *root = Root();
    return root ? root->FirstChildElement("MAPINFO") : nullptr;
}

XMLElement *CMapInfoFile::GlobalId()
{
    XMLElement *root = Root();
    return root ? root->FirstChildElement("GlobalID") : nullptr;
}

bool CMapInfoFile::HasMapIdLeft() const
{
    return m_counter >= 0 && m_counter < kMaxKeyId;
}

// Returns 0, with the counter unchanged, when no id is left. A new value enters the document at
// once but reaches the disk only with Save().
int CMapInfoFile::TakeMapId()
{
    // Widened before the addition, so that a counter at the largest int cannot overflow.
    const std::int64_t next = static_cast<std::int64_t>(m_counter) + 1;
    if (next < 1 || next > kMaxKeyId)
        return 0;
    m_counter = static_cast<int>(next);
    if (XMLElement *global = GlobalId())
        global->SetAttribute("id", m_counter);
    return m_counter;
}

// The id is not checked against existing entries; callers get a fresh one from TakeMapId(). The
// returned element belongs to m_doc and dies when the document is cleared.
XMLElement *CMapInfoFile::AppendImg(int id, const QString &name, const QString &image, const QString &desc)
{
    XMLElement *info = ImgInfo();
    if (!info)
        return nullptr;
    XMLElement *img = m_doc.NewElement("IMG");
    img->SetAttribute("id", id);
    img->SetAttribute("name", name.toUtf8().constData());
    img->SetAttribute("image", image.toUtf8().constData());
    img->SetAttribute("desc", desc.toUtf8().constData());
    img->SetAttribute("parentid", 0);
    info->InsertEndChild(img);
    return img;
}

namespace {

XMLElement *MapInfoChildWithId(XMLElement *parent, const char *name, int id)
{
    if (!parent)
        return nullptr;
    // The first match wins among duplicates. Comparing in 64 bits keeps an oversized id from being
    // cut down to one that happens to match.
    for (XMLElement *child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        std::int64_t value = 0;
        if (XmlModelFile::XmlParseInt64(child->Attribute("id"), value) && value == id)
            return child;
    }
    return nullptr;
}

} // namespace

XMLElement *CMapInfoFile::FindImg(int id)
{
    return MapInfoChildWithId(ImgInfo(), "IMG", id);
}

XMLElement *CMapInfoFile::FindScene(int id)
{
    return MapInfoChildWithId(MapInfo(), "SCENE", id);
}

XMLElement *CMapInfoFile::AppendScene(int id)
{
    XMLElement *info = MapInfo();
    if (!info)
        return nullptr;
    XMLElement *scene = m_doc.NewElement("SCENE");
    scene->SetAttribute("id", id);
    info->InsertEndChild(scene);
    return scene;
}

int CMapInfoFile::MakeKey(std::int64_t id, std::int64_t channel, std::int64_t channelType)
{
    if (id < 0 || id > kMaxKeyId || channel < 0 || channel > kMaxKeyChannel
        || (channelType != 0 && channelType != 1))
        return -1;
    // Id 3, type 1 and channel 5 give 3072 + 512 + 5 = 3589. Keys stay distinct only while
    // kMaxKeyChannel is below 512, and fit an int only while kMaxKeyId is at most 2097151.
    return static_cast<int>(id * 1024 + channelType * 512 + channel);
}

int CMapInfoFile::ChannelTypeOf(const XMLElement *element)
{
    // A missing attribute means type 1. One that is unreadable or out of range gives -1, which
    // MakeKey() then refuses.
    std::int64_t type = 1;
    if (element && element->Attribute("channelType")
        && !XmlModelFile::XmlParseInt64(element->Attribute("channelType"), type))
        return -1;
    return type < 0 || type > 1 ? -1 : static_cast<int>(type);
}

int CMapInfoFile::HotSpotKey(const XMLElement *element)
{
    if (!element)
        return -1;
    std::int64_t id = 0;
    if (!XmlModelFile::XmlParseInt64(element->Attribute("id"), id))
        return -1;
    const char *name = element->Name();
    if (name && std::strcmp(name, "IDEV") == 0) {
        std::int64_t channel = 0;
        if (element->Attribute("channel")
            && !XmlModelFile::XmlParseInt64(element->Attribute("channel"), channel))
            return -1;
        return MakeKey(id, channel, ChannelTypeOf(element));
    }
    // Other elements, such as map links, use channel 0 and type 0. With id 3 that gives 3072,
    // while an IDEV with id 3 and neither channel attribute gives 3584, because its type defaults
    // to 1.
    return MakeKey(id, 0, 0);
}

QString CMapInfoFile::PicturePath(const QString &image)
{
    return PicturePathIn(MapsFolder(), image);
}

QString CMapInfoFile::PicturePathIn(const QString &mapsFolder, const QString &image)
{
    // Qt treats a backslash as a separator on Windows only, so refusing it makes a name give the
    // same answer on each platform.
    if (image.contains(QLatin1Char('\\')))
        return QString();
    return FilePathInside(mapsFolder, image);
}

// The fallback covers a null element as well as an unreadable value, so callers cannot tell these
// from a stored value equal to it.
int CMapInfoFile::IntAttribute(const XMLElement *element, const char *name, int fallback)
{
    int value = 0;
    if (!element || !XmlModelFile::XmlParseInt(element->Attribute(name), value))
        return fallback;
    return value;
}

QString CMapInfoFile::TextAttribute(const XMLElement *element, const char *name)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}
