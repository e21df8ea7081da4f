#pragma once

#include "XMLAlarmGlobal.h"
#include "XMLAlarmSource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tinyxml2 { class XMLDocument; }

// The alarm linkage model and its file alarmlink.xml: per alarm source and
// alarm type, the reactions and the linked targets. Sources are kept under
// the key "<device id>:<channel>:<channel type>" in byte order of the key
// (so 12:3:0 comes before 2:0:0), which is also the order in the file.
// The model takes no locks; its owner serialises access.
class XMLAlarmLink
{
public:
    XMLAlarmLink() = default;

    // 0; -101 null path; -102 the file cannot be read or parsed (the model is
    // unchanged); otherwise the sources are replaced by the file's and the
    // result of parseXmlInside is returned.
    int loadFile(const char *path);
    // Rewrites the file whole: 0; -101 null path; -102 not written.
    int saveFile(const char *path) const;
    void packetXmlInside(tinyxml2::XMLDocument &doc) const;
    // 0; -201 no AlarmLink root; -401 a required attribute is missing (what
    // was read before it stays).
    int parseXmlInside(tinyxml2::XMLDocument &doc);

    // Creates a source (no alarm types) under its key, replacing any, and returns it.
    XMLAlarmSource *addSource(std::uint64_t deviceId, int channel, int channelType);
    // Stores the source under the key of its fields, replacing any, and returns it.
    XMLAlarmSource *addSource(std::unique_ptr<XMLAlarmSource> source);
    XMLAlarmSource *getSource(std::uint64_t deviceId, int channel, int channelType) const;
    bool isSourceExist(std::uint64_t deviceId, int channel, int channelType) const;
    // 0, or -1 when there is no such source.
    int delSource(std::uint64_t deviceId, int channel, int channelType);
    void clearSources();

    // Iteration in key order; null at the end. getNextSource continues an
    // iteration begun by getFirstSource.
    XMLAlarmSource *getFirstSource();
    XMLAlarmSource *getNextSource();

    // Replaces sources and global settings by deep copies of other's: 0, or -1
    // for null (nothing changes).
    int copy(const XMLAlarmLink *other);
    std::unique_ptr<XMLAlarmLink> clone() const;

    XMLAlarmGlobal *addAlarmGlobal(int alarmType);
    XMLAlarmGlobal *getAlarmGlobal(int alarmType) const;
    int DelAlarmGlobal(int alarmType);
    void clearGlobalSet();

private:
    std::map<std::string, std::unique_ptr<XMLAlarmSource>> m_sources;
    std::map<int, std::unique_ptr<XMLAlarmGlobal>> m_globals;
    std::string m_cursorKey;
    bool m_iterating = false;
};
