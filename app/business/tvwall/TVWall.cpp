/*
 * Keeps the wall's monitors and the map from decoder id to monitor in step, and moves both to and
 * from the layout file. loadFromXML lets TVWallFile load the document, ReadWall sizes the frame,
 * creates the monitors through the grid and fills m_decoders, and saveDecoderSetting publishes the
 * map to the data store. Later changes of a monitor's decoder come in through onDecoderSeted and
 * forgetMonitor, which change only the local map; the store sees them at the next
 * saveDecoderSetting, which savetoXML also calls.
 */
#include "TVWall.h"

#include "AtomicFile.h"
#include "DataCenter.h"
#include "FormResizer.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "TVWallFile.h"
#include "XmlModelFile.h"

#include <tinyxml2.h>

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// loadFromXML compares the result of TVWallFile::Load with this value, so it has to stay equal to
// the code used there for a missing file.
constexpr int kWallFileMissing = -102;
constexpr int kWallFileNoRoot = -1;
constexpr int kWallFileMissingValue = -401;
// Larger than any wall an operator draws; keeps a damaged file from asking
// for a huge frame.
constexpr int kWallLargestSide = 16384;

// A value of the wall or a monitor, which TVWallFile found present.
int WallNumber(const tinyxml2::XMLElement *element, const char *name)
{
    const char *text = element->Attribute(name);
    return text ? XmlModelFile::XmlToInt(text) : 0;
}

} // namespace

// Grid, frame and scroll area are nested: the frame wraps the grid as its form window and the
// scroll area takes over the frame. The frame gets its size here and in ReadWall, and the scroll
// area shows bars when it is larger than the page.
CTVWall::CTVWall(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWall"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("wallScroll"));
    m_frame = new wdkit::FormResizer;
    m_frame->setObjectName(QStringLiteral("wallFrame"));
    m_grid = new CGridPanel(this);
    m_frame->setFormWindow(m_grid);
    m_frame->resize(kWallWidth, kWallHeight);
    m_scroll->setWidget(m_frame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    connect(m_grid, &CGridPanel::channelFocused, this, &CTVWall::channelFocused);
}

// The monitors report their end to this wall: let them go while it is whole.
CTVWall::~CTVWall() { delete m_scroll; }

bool CTVWall::holdsDecoder(unsigned long decoderId) const { return m_decoders.count(decoderId) != 0; }

// The cast back from QObject relies on the map receiving nothing but CGridPanelItem pointers. A
// deleted monitor reads as null from its QPointer, so the result may be null although holdsDecoder
// still says true.
CGridPanelItem *CTVWall::decoderMonitor(unsigned long decoderId) const
{
    auto it = m_decoders.find(decoderId);
    return it == m_decoders.end() ? nullptr : static_cast<CGridPanelItem *>(it->second.data());
}

// Keeps one monitor per decoder. If decoder 7 moves from monitor A to B, which showed 9, A is set
// to decoder 0, the entries of 7 and 9 go, and 7 then points to B. A newId of 0 only removes the
// old entry.
void CTVWall::onDecoderSeted(unsigned long newId, unsigned long oldId, CGridPanelItem *monitor)
{
    auto held = m_decoders.find(newId);
    if (held != m_decoders.end()) {
        // A decoder dropped again on its own monitor must not blank that monitor.
        if (held->second && held->second.data() != monitor)
            static_cast<CGridPanelItem *>(held->second.data())->setcurrentDevID(0);
        m_decoders.erase(held);
    }
    m_decoders.erase(oldId);
    if (newId != 0)
        m_decoders[newId] = monitor;
}

// Also sweeps out entries whose monitor is already deleted. The iterator goes on from what erase
// returns, because the erased one is no longer valid.
void CTVWall::forgetMonitor(QObject *monitor)
{
    for (auto it = m_decoders.begin(); it != m_decoders.end();) {
        if (!it->second || it->second.data() == monitor)
            it = m_decoders.erase(it);
        else
            ++it;
    }
}

// Builds a new map without deleted monitors and replaces the store's map as a whole, so decoders
// that have left the wall vanish there too.
void CTVWall::saveDecoderSetting()
{
    std::map<uint64_t, QPointer<QObject>> published;
    for (const auto &[decoderId, monitor] : m_decoders) {
        if (monitor)
            published.emplace(decoderId, monitor);
    }
    CDataCenter::Instance()->m_tvWallDecoders = std::move(published);
}

void CTVWall::changeEditMode(bool edit)
{
    m_grid->changeEditMode(edit);
    m_frame->setState(edit ? wdkit::SelectionHandleActive : wdkit::SelectionHandleOff);
}

void CTVWall::setShowMessage(const QString &text, int decoderId, int screen)
{
    m_grid->setShowMessage(text, decoderId, screen);
}

void CTVWall::changeScreenNum(unsigned long decoderId, int count)
{
    m_grid->changeScreenNum(decoderId, count != 0 ? count : CDataCenter::Instance()->GetDisplaySplit(decoderId));
}

// With a missing file neither the map nor the store is touched. With any other outcome the map is
// published, even after an error in the middle of ReadWall, so the store matches the monitors that
// were placed.
int CTVWall::loadFromXML(const QString &fileName, QString *keptAs)
{
    if (fileName.isEmpty())
        return kWallFileMissing;
    tinyxml2::XMLDocument doc;
    int result = TVWallFile::Load(doc, fileName, keptAs);
    if (result == kWallFileMissing)
        return result;
    if (result == 0)
        result = ReadWall(doc);
    else
        m_decoders.clear(); // refused: the wall starts empty
    saveDecoderSetting();
    return result;
}

// Stops at the first element that fails the monitor test, but passes over a monitor whose numbers
// are present and unusable and goes on with the next.
int CTVWall::ReadWall(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("TVWALL");
    if (!root)
        return kWallFileNoRoot;
    if (!TVWallFile::HasWallSize(*root))
        return kWallFileMissingValue;
    const int wallWidth = WallNumber(root, "WIDTH");
    const int wallHeight = WallNumber(root, "HEIGHT");
    // The clamped size becomes the limit for the monitors below: a WIDTH of 20000 gives a frame of
    // 16384, and a monitor beyond that is skipped.
    m_frame->resize(std::clamp(wallWidth, 0, kWallLargestSide), std::clamp(wallHeight, 0, kWallLargestSide));
    m_decoders.clear();

    int result = 0;
    for (const tinyxml2::XMLElement *element = root->FirstChildElement("MONITOR"); element;
         element = element->NextSiblingElement()) {
        // The load counted the monitors by the same test.
        if (!TVWallFile::ReadsAsMonitor(*element)) {
            result = kWallFileMissingValue;
            break;
        }
        const int left = WallNumber(element, "LEFT");
        const int top = WallNumber(element, "TOP");
        const int width = WallNumber(element, "WIDTH");
        const int height = WallNumber(element, "HEIGHT");
        const int decoderId = WallNumber(element, "DEVID");
        if (left < 0 || top < 0 || width <= 0 || height <= 0 || width > kWallLargestSide
            || height > kWallLargestSide)
            continue;
        const QRect rect(left, top, width, height);
        // On a wall 800 wide, a monitor with LEFT 700 and WIDTH 200 would end at 899 and is
        // skipped.
        if (!QRect(QPoint(0, 0), m_frame->size()).contains(rect))
            continue;
        // createItem takes no rectangle, so it is handed to the grid beforehand; a null result
        // means that no monitor was made for it.
        m_grid->setPendingRect(rect);
        CGridPanelItem *monitor = m_grid->createItem(false);
        if (!monitor)
            continue;
        monitor->setcurrentDevID(decoderId);
        // A monitor without a decoder stays on the wall but gets no map entry.
        if (decoderId <= 0)
            continue;
        const unsigned long id = static_cast<unsigned long>(decoderId);
        m_decoders[id] = monitor;
        // Called without a count, so the division comes from the store; the SCRN value in the file
        // is not read.
        changeScreenNum(id);
    }
    // Reached after a break as well, so that the last rectangle is not left pending for the next
    // monitor created.
    m_grid->setPendingRect(QRect());
    return result;
}

// An empty name writes and publishes nothing, yet counts as success. Otherwise the map is
// published first, whether or not the write then succeeds.
bool CTVWall::savetoXML(const QString &fileName, CReason *error)
{
    if (fileName.isEmpty())
        return true;
    saveDecoderSetting();
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "TVWALL");
    XmlModelFile::SetXmlNumber(root, "WIDTH", m_frame->width());
    XmlModelFile::SetXmlNumber(root, "HEIGHT", m_frame->height());
    int index = 0;
    for (const CGridPanel::Region &region : m_grid->regions()) {
        tinyxml2::XMLElement *monitor = root->InsertNewChildElement("MONITOR");
        XmlModelFile::SetXmlNumber(monitor, "INDEX", index++);
        XmlModelFile::SetXmlNumber(monitor, "LEFT", region.rect.left());
        XmlModelFile::SetXmlNumber(monitor, "TOP", region.rect.top());
        XmlModelFile::SetXmlNumber(monitor, "WIDTH", region.rect.width());
        XmlModelFile::SetXmlNumber(monitor, "HEIGHT", region.rect.height());
        XmlModelFile::SetXmlNumber(monitor, "SCRN", region.item->screenNum());
        XmlModelFile::SetXmlUnsigned(monitor, "DEVID", region.item->decoderId());
    }
    return AtomicFile::SaveXml(doc, fileName, false, error);
}
