/*
 * Answers ability reads with a result block followed by data. Handle picks the source in a fixed
 * order: a refusal, then an answer set by option or command, then the built-in encode ability, a
 * patterned block or a built-in list. Command changes the refusals and answers that later reads
 * see, and CheckAbilityAnswer keeps what it stores in a form Handle can send.
 */
#include "AbilityService.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "SimConnection.h"
#include "SimDevice.h"

namespace devsim {

namespace {

// entrySize is the width of one name in the reply; shorter names are padded with zeros up to it.
struct SList {
    uint32_t subType;
    size_t entrySize;
    std::vector<const char *> names;
};

const SList kLists[] = {
    {4, 64, {"DDNS-A", "DDNS-B", "DynDNS"}},
    {5, 32, {"NONE", "CONSOLE", "TRANSPARENT"}},
    {6, 32, {"PELCOD", "PELCOP", "SAMSUNG", "PANASONIC"}},
    {8, 64, {"English", "简体中文", "Deutsch"}},
    {9, 64, {"English", "简体中文"}},
    {10, 64, {"PAL", "NTSC"}},
    {11, 64, {"PAL", "NTSC"}},
    {12, 64, {"PELCOD", "PELCOP"}},
    {18, 32, {"ONVIF", "PRIVATE"}},
};

// Fixed blocks: data bytes by sub-type, filled with a pattern of the sub-type.
size_t FixedSize(uint32_t subType)
{
    // A result of 0 means that the sub-type is no fixed block; callers use it as that test before
    // they look for a list.
    switch (subType) {
    case 0:
        return 252;
    case 1:
        return 3028;
    case 2:
        return 4;
    case 3:
        return 8;
    case 7:
        return 256;
    case 15:
        return 32;
    default:
        return 0;
    }
}

constexpr uint32_t kEncodeAbility = 1;

// The encode ability a recorder reports unless told otherwise: power for
// every analog channel's D1 main and CIF sub stream at 25 frames, the D1
// family of resolutions (D1, HD1, BCIF, CIF, QCIF) for every channel, no
// even share, no caps and the default bit-rate budget.
std::string EncodeAbility(uint32_t analogChannels)
{
    std::string block(FixedSize(kEncodeAbility), '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(&block[0]);
    constexpr uint32_t kD1Pixels = 405504, kCifPixels = 101376, kFrames = 25;
    // Four analog channels give 4 * 25 * 506880 = 50688000. A device with no analog channel
    // reports the power of one. The product fits 32 bits up to 338 channels.
    WriteU32(bytes, std::max<uint32_t>(analogChannels, 1) * kFrames * (kD1Pixels + kCifPixels));
    WriteU32(bytes + 408, 0x1F);
    return block;
}

// A list's answer: a count and at most this many bytes of entries.
constexpr size_t kListEntryBytes = 3200;

const SList *FindList(uint32_t subType)
{
    for (const SList &l : kLists)
        if (l.subType == subType)
            return &l;
    return nullptr;
}

// Takes files with either line ending. Empty lines are dropped, so they neither become entries nor
// count towards a list's limit.
std::vector<std::string> AbilityNameLines(const std::string &content)
{
    std::vector<std::string> names;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

} // namespace

bool CheckAbilityAnswer(uint32_t subType, const std::string &content, std::string &error)
{
    // Blocks are compared by size alone; their bytes may hold anything.
    if (const size_t size = FixedSize(subType)) {
        if (content.size() == size)
            return true;
        error = "ability " + std::to_string(subType) + " is a block of " + std::to_string(size) + " bytes, not " +
                std::to_string(content.size());
        return false;
    }
    const SList *list = FindList(subType);
    if (!list) {
        error = "ability " + std::to_string(subType) + " is neither a block nor a list";
        return false;
    }
    const std::vector<std::string> names = AbilityNameLines(content);
    // Entries of 64 bytes allow 3200 / 64 = 50 names, entries of 32 bytes allow 100.
    if (names.size() > kListEntryBytes / list->entrySize) {
        error = "ability " + std::to_string(subType) + " holds at most " +
                std::to_string(kListEntryBytes / list->entrySize) + " names";
        return false;
    }
    for (const std::string &name : names)
        if (name.size() >= list->entrySize) {
            error = "ability " + std::to_string(subType) + " names are shorter than " +
                    std::to_string(list->entrySize) + " bytes";
            return false;
        }
    return true;
}

CAbilityService::CAbilityService(CSimDevice &device) :
    m_device(device), m_answers(device.Config().abilityAnswers)
{
}

// Returns true when the words were a valid command and took effect; otherwise the refusals and
// answers stay as they were.
bool CAbilityService::Command(const std::vector<std::string> &words)
{
    uint32_t subType = 0;
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        m_refused.clear();
        return true;
    }
    uint32_t command = 0;
    if (words.size() == 3 && (words[0] == "refuse" || words[0] == "lift") && ParseControlNumber(words[1], command) &&
        command == cmd::kAbility && ParseControlNumber(words[2], subType) && subType <= 255) {
        // Lifting a sub-type that was not refused counts as a failed command, unlike "lift all",
        // which succeeds on an empty set too.
        if (words[0] == "lift")
            return m_refused.erase(subType) != 0;
        m_refused.insert(subType);
        return true;
    }
    if (words.size() != 3 || words[0] != "ability" || !ParseControlNumber(words[1], subType) || subType > 255)
        return false;
    std::ifstream file(words[2], std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    std::string error;
    if (!file || !CheckAbilityAnswer(subType, content.str(), error))
        return false;
    // Stored only after the check, so an unreadable or ill-fitting file leaves the earlier answer
    // in force.
    m_answers[subType] = content.str();
    return true;
}

bool CAbilityService::Handle(CSimConnection &conn, const SFrame &frame)
{
    if (frame.header.command != cmd::kAbility)
        return false;
    uint32_t subType = 0, channel = 0;
    // The frame was an ability read even if its preamble could not be read, so it still counts as
    // handled.
    if (!CSimDevice::ReadPreamble(conn, frame, subType, channel))
        return true;
    const uint32_t session = frame.header.session;
    std::string block = CSimDevice::ResultBlock(session, kResultOk);
    const auto answer = m_answers.find(subType);
    // A refusal wins over a stored answer but does not remove it; after the lift the same answer
    // is sent again.
    if (m_refused.count(subType)) {
        block = CSimDevice::ResultBlock(session, kResultFailed);
    } else if (answer != m_answers.end() && FixedSize(subType)) {
        block += answer->second;
    } else if (answer != m_answers.end()) {
        // The list must exist here: a stored answer that is no fixed block has to have passed
        // CheckAbilityAnswer, which accepts just the sub-types found in kLists.
        const SList *list = FindList(subType);
        const std::vector<std::string> names = AbilityNameLines(answer->second);
        // The count goes into the result block's word at offset 12, ahead of the entries appended
        // below. A file without names gives a count of 0 and no entries.
        WriteU32(reinterpret_cast<uint8_t *>(&block[12]), uint32_t(names.size()));
        for (const std::string &name : names) {
            std::string entry(list->entrySize, '\0');
            WriteFixedText(reinterpret_cast<uint8_t *>(&entry[0]), list->entrySize, name);
            block += entry;
        }
    } else if (subType == kEncodeAbility) {
        // Has to come before the general fixed-block branch: sub-type 1 has a fixed size too and
        // would otherwise get the pattern.
        block += EncodeAbility(m_device.AnalogChannels());
    } else if (size_t size = FixedSize(subType)) {
        std::string data(size, '\0');
        // Each byte is its index plus the sub-type, modulo 256: sub-type 2 gives 2, 3, 4, 5, and
        // in sub-type 7 the byte at 249 wraps to 0.
        for (size_t i = 0; i < size; ++i)
            data[i] = char((i + subType) & 0xFF);
        block += data;
    } else {
        const SList *list = FindList(subType);
        if (!list) {
            // Replaces the block begun with kResultOk, so an unknown sub-type gets no data.
            block = CSimDevice::ResultBlock(session, kResultFailed);
        } else {
            WriteU32(reinterpret_cast<uint8_t *>(&block[12]), uint32_t(list->names.size()));
            for (const char *name : list->names) {
                std::string entry(list->entrySize, '\0');
                WriteFixedText(reinterpret_cast<uint8_t *>(&entry[0]), list->entrySize, name);
                block += entry;
            }
        }
    }
    // The reply's command is the request's plus one.
    conn.Send(CSimDevice::Reply(frame, uint16_t(cmd::kAbility + 1), block));
    return true;
}

} // namespace devsim
