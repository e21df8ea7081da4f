/*
 * Keeps alarm sources in a map and moves them to and from an XML document. Loading parses the file
 * into a document, empties the source map and refills it through addSource; saving walks the map
 * and builds a fresh document. Additions, lookups and removals build their key with SourceKey, so
 * the same three numbers reach the same entry. The map owns the sources, and callers get raw
 * pointers that end with the entry. One stored key serves as the iteration cursor, so a link runs
 * one iteration at a time. Global settings live in a second map that loading and saving leave
 * alone.
 */
#include "XMLAlarmLink.h"

#include "XmlModelFile.h"

#include <tinyxml2.h>

namespace {

// The order in which a source's alarm types are written and read.
const struct { short type; const char *name; } kTypeElements[] = {
    {kMotionDetect, "MotionDetecet"},
    {kVideoLost, "VideoLost"},
    {kAlarmSensor, "AlarmSensor"},
    {kVideoShelter, "VideoShelter"},
};

// Narrows channel and channel type to 16 bits as XMLAlarmSource does when it stores them, so a key
// built from a caller's ints equals the one built from the stored fields. Channel 65537, for
// instance, gives the same key as channel 1.
std::string SourceKey(std::uint64_t deviceId, int channel, int channelType)
{
    return std::to_string(deviceId) + ':' + std::to_string(static_cast<std::int16_t>(channel)) + ':'
        + std::to_string(static_cast<std::int16_t>(channelType));
}

} // namespace

// Parses into a local document before clearing, which is why a file that fails to load costs
// nothing. Once parsing has succeeded the old sources are gone, even if parseXmlInside then
// returns an error.
int XMLAlarmLink::loadFile(const char *path)
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    if (XmlModelFile::LoadXmlModel(doc, path) != 0)
        return -102;
    clearSources();
    return parseXmlInside(doc);
}

// Builds the whole document in memory first and passes on the result of SaveXmlModel.
int XMLAlarmLink::saveFile(const char *path) const
{
    if (!path)
        return -101;
    tinyxml2::XMLDocument doc;
    packetXmlInside(doc);
    return XmlModelFile::SaveXmlModel(doc, path);
}

// Writes sources in map order and, within each, types in the order of kTypeElements. A type
// without a row in that table is not written, so a new alarm type needs a row there to be saved
// and loaded.
void XMLAlarmLink::packetXmlInside(tinyxml2::XMLDocument &doc) const
{
    tinyxml2::XMLElement *root = XmlModelFile::NewXmlModelRoot(doc, "AlarmLink");
    for (const auto &entry : m_sources) {
        const XMLAlarmSource &source = *entry.second;
        tinyxml2::XMLElement *device = root->InsertNewChildElement("AlarmDevice");
        // The id is held signed but written unsigned: -1 goes out as 18446744073709551615, and
        // addSource casts it back to -1 on loading.
        XmlModelFile::SetXmlUnsigned(device, "DevID", static_cast<std::uint64_t>(source.m_deviceId));
        XmlModelFile::SetXmlNumber(device, "Channel", source.m_channel);
        XmlModelFile::SetXmlNumber(device, "ChannelType", source.m_channelType);
        for (const auto &typeElement : kTypeElements) {
            const XMLAlarmType *type = source.getAlarmType(typeElement.type);
            if (!type)
                continue;
            tinyxml2::XMLElement *t = device->InsertNewChildElement(typeElement.name);
            XmlModelFile::SetXmlNumber(t, "AlarmRecord", type->m_record);
            XmlModelFile::SetXmlNumber(t, "TimeBefore", type->m_timeBefore);
            XmlModelFile::SetXmlNumber(t, "TimeAfter", type->m_timeAfter);
            XmlModelFile::SetXmlNumber(t, "Emap", type->m_emap);
            XmlModelFile::SetXmlNumber(t, "Capture", type->m_capture);
            XmlModelFile::SetXmlNumber(t, "Sound", type->m_sound);
            // Policies go out in list order, and parsing appends them in file order, so their
            // order survives a save and a load.
            for (const XMLAlarmPolicy &policy : type->policies()) {
                tinyxml2::XMLElement *p = t->InsertNewChildElement("Policy");
                XmlModelFile::SetXmlUnsigned(p, "DevID", policy.m_deviceId);
                XmlModelFile::SetXmlNumber(p, "Channel", policy.m_channel);
                XmlModelFile::SetXmlNumber(p, "window", policy.m_window);
                XmlModelFile::SetXmlNumber(p, "Prepoint", policy.m_preset);
                XmlModelFile::SetXmlNumber(p, "stayTime", policy.m_stayTime);
                XmlModelFile::SetXmlUnsigned(p, "Decoder", policy.m_decoder);
                XmlModelFile::SetXmlNumber(p, "DecoderChanner", policy.m_decoderChannel);
            }
        }
    }
}

// Adds straight to the model without clearing it; loadFile does that beforehand. On -401 the
// source being read also stays, with the types and policies it had received so far.
int XMLAlarmLink::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement("AlarmLink");
    if (!root)
        return -201;

    for (const tinyxml2::XMLElement *device = root->FirstChildElement("AlarmDevice"); device;
         device = device->NextSiblingElement("AlarmDevice")) {
        std::uint64_t devId = 0;
        int channel = 0;
        int channelType = 0;
        // These three make up the key, so each must convert, not just be present, before a source
        // is created.
        if (!XmlModelFile::XmlParseUInt64(device->Attribute("DevID"), devId)
            || !XmlModelFile::XmlParseInt(device->Attribute("Channel"), channel)
            || !XmlModelFile::XmlParseInt(device->Attribute("ChannelType"), channelType))
            return -401;
        // A later device with the same three numbers replaces the earlier one together with its
        // types.
        XMLAlarmSource *source = addSource(devId, channel, channelType);

        // Looks types up by name, so their order in the file does not matter. An absent element
        // leaves the source without that type, and of several with the same name the first is
        // read.
        for (const auto &typeElement : kTypeElements) {
            const tinyxml2::XMLElement *t = device->FirstChildElement(typeElement.name);
            if (!t)
                continue;
            XMLAlarmType *type = source->addAlarmType(typeElement.type);
            // Runs parallel to names below: the entry at an index receives the attribute named at
            // that index. A new field needs a place in both arrays and a higher loop bound.
            std::int16_t *const fields[] = {&type->m_record, &type->m_timeBefore, &type->m_timeAfter,
                                            &type->m_emap, &type->m_capture, &type->m_sound};
            const char *const names[] = {"AlarmRecord", "TimeBefore", "TimeAfter", "Emap", "Capture", "Sound"};
            for (int i = 0; i < 6; ++i) {
                const char *value = t->Attribute(names[i]);
                if (!value)
                    return -401;
                *fields[i] = XmlModelFile::XmlToInt16(value);
            }

            for (const tinyxml2::XMLElement *p = t->FirstChildElement("Policy"); p;
                 p = p->NextSiblingElement("Policy")) {
                // Presence of all seven is checked before any conversion, so an incomplete policy
                // is never added; those before it stay in the list.
                const char *const required[] = {"DevID", "Channel", "window", "stayTime",
                                                "Prepoint", "Decoder", "DecoderChanner"};
                for (const char *name : required) {
                    if (!p->Attribute(name))
                        return -401;
                }
                XMLAlarmPolicy policy;
                policy.m_deviceId = XmlModelFile::XmlToUInt64(p->Attribute("DevID"));
                policy.m_channel = XmlModelFile::XmlToInt16(p->Attribute("Channel"));
                policy.m_window = XmlModelFile::XmlToInt16(p->Attribute("window"));
                policy.m_stayTime = XmlModelFile::XmlToInt(p->Attribute("stayTime"));
                policy.m_preset = XmlModelFile::XmlToInt16(p->Attribute("Prepoint"));
                policy.m_decoder = XmlModelFile::XmlToUInt64(p->Attribute("Decoder"));
                policy.m_decoderChannel = XmlModelFile::XmlToInt16(p->Attribute("DecoderChanner"));
                type->addPolicy(policy);
            }
        }
    }
    return 0;
}

XMLAlarmSource *XMLAlarmLink::addSource(std::uint64_t deviceId, int channel, int channelType)
{
    return addSource(std::make_unique<XMLAlarmSource>(static_cast<std::int64_t>(deviceId), channel, channelType));
}

// Takes ownership. A source already under the key is destroyed, so pointers to it obtained earlier
// must no longer be used.
XMLAlarmSource *XMLAlarmLink::addSource(std::unique_ptr<XMLAlarmSource> source)
{
    if (!source)
        return nullptr;
    // The key has to be built before the move below, which leaves source null.
    const std::string key = SourceKey(static_cast<std::uint64_t>(source->m_deviceId), source->m_channel,
                                      source->m_channelType);
    auto &slot = m_sources[key];
    slot = std::move(source);
    return slot.get();
}

// The link keeps ownership; the pointer holds until the source is deleted, replaced or cleared, or
// copy overwrites this link.
XMLAlarmSource *XMLAlarmLink::getSource(std::uint64_t deviceId, int channel, int channelType) const
{
    const auto it = m_sources.find(SourceKey(deviceId, channel, channelType));
    return it == m_sources.end() ? nullptr : it->second.get();
}

bool XMLAlarmLink::isSourceExist(std::uint64_t deviceId, int channel, int channelType) const
{
    return getSource(deviceId, channel, channelType) != nullptr;
}

// Leaves the cursor key alone, so the source just returned by an iteration may be deleted before
// getNextSource is called.
int XMLAlarmLink::delSource(std::uint64_t deviceId, int channel, int channelType)
{
    return m_sources.erase(SourceKey(deviceId, channel, channelType)) ? 0 : -1;
}

// Also ends a running iteration; global settings stay.
void XMLAlarmLink::clearSources()
{
    m_sources.clear();
    m_iterating = false;
}

// Remembers the key rather than a map iterator, which erasing the source would invalidate. With no
// sources the iteration does not start, and getNextSource returns null as well.
XMLAlarmSource *XMLAlarmLink::getFirstSource()
{
    m_iterating = !m_sources.empty();
    if (!m_iterating)
        return nullptr;
    m_cursorKey = m_sources.begin()->first;
    return m_sources.begin()->second.get();
}

// Takes the first key greater than the remembered one. With "12:3:0" and "2:0:0", deleting
// "12:3:0" after it was returned still leads to "2:0:0". A source added meanwhile is visited if
// its key sorts after the cursor.
XMLAlarmSource *XMLAlarmLink::getNextSource()
{
    if (!m_iterating)
        return nullptr;
    // Found by key, so removing the current source does not lose the place.
    const auto it = m_sources.upper_bound(m_cursorKey);
    // Reaching the end closes the iteration: further calls return null, even if a later key is
    // added, until getFirstSource starts again.
    if (it == m_sources.end()) {
        m_iterating = false;
        return nullptr;
    }
    m_cursorKey = it->first;
    return it->second.get();
}

// Builds both maps aside and then moves them in, so an exception while cloning leaves this link as
// it was. Pointers into the old maps become invalid.
int XMLAlarmLink::copy(const XMLAlarmLink *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    std::map<std::string, std::unique_ptr<XMLAlarmSource>> sources;
    // Reuses the other link's keys instead of rebuilding them, so a source whose fields were
    // changed after it was added keeps its place.
    for (const auto &entry : other->m_sources)
        sources[entry.first] = entry.second->clone();
    std::map<int, std::unique_ptr<XMLAlarmGlobal>> globals;
    for (const auto &entry : other->m_globals)
        globals[entry.first] = std::make_unique<XMLAlarmGlobal>(*entry.second);
    m_sources = std::move(sources);
    m_globals = std::move(globals);
    // The cursor key belonged to the replaced sources, so the iteration must be restarted.
    m_iterating = false;
    return 0;
}

std::unique_ptr<XMLAlarmLink> XMLAlarmLink::clone() const
{
    auto link = std::make_unique<XMLAlarmLink>();
    link->copy(this);
    return link;
}

// Starts from default settings each time; an existing entry for the type is destroyed, and
// pointers to it with it.
XMLAlarmGlobal *XMLAlarmLink::addAlarmGlobal(int alarmType)
{
    auto &slot = m_globals[alarmType];
    slot = std::make_unique<XMLAlarmGlobal>(alarmType);
    return slot.get();
}

XMLAlarmGlobal *XMLAlarmLink::getAlarmGlobal(int alarmType) const
{
    const auto it = m_globals.find(alarmType);
    return it == m_globals.end() ? nullptr : it->second.get();
}

// Returns 0, or -1 when the type has no entry.
int XMLAlarmLink::DelAlarmGlobal(int alarmType)
{
    return m_globals.erase(alarmType) ? 0 : -1;
}

void XMLAlarmLink::clearGlobalSet()
{
    m_globals.clear();
}
