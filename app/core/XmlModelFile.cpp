/*
 * Loads and saves XML documents for the callers' models and converts between attribute text and
 * numbers. Load and save report 0 or -102, and the number readers accept null, so an absent
 * attribute reads as 0.
 */
#include "XmlModelFile.h"

#include "AtomicFile.h"

#include <QString>
#include <tinyxml2.h>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace detail {

int LoadXmlModel(tinyxml2::XMLDocument &doc, const char *path)
{
    const tinyxml2::XMLError error = doc.LoadFile(path);
    if (error == tinyxml2::XML_SUCCESS)
        return 0;
    // An empty or blank file holds nothing to keep and reads as a missing one.
    if (error != tinyxml2::XML_ERROR_FILE_NOT_FOUND && error != tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED
        && error != tinyxml2::XML_ERROR_FILE_READ_ERROR && error != tinyxml2::XML_ERROR_EMPTY_DOCUMENT)
        AtomicFile::SetAside(QString::fromUtf8(path));
    // Drops whatever was parsed before the error, so the caller gets an empty document along with
    // the failure code.
    doc.Clear();
    return -102;
}

int SaveXmlModel(const tinyxml2::XMLDocument &doc, const char *path, bool privateFile)
{
    return AtomicFile::SaveXml(doc, QString::fromUtf8(path), privateFile) ? 0 : -102;
}

// Clearing destroys the old tree, so element pointers taken from doc before this call become
// invalid. The returned root belongs to doc.
tinyxml2::XMLElement *NewXmlModelRoot(tinyxml2::XMLDocument &doc, const char *rootName)
{
    doc.Clear();
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    return doc.InsertEndChild(doc.NewElement(rootName))->ToElement();
}

void SetXmlNumber(tinyxml2::XMLElement *element, const char *name, std::int64_t value)
{
    element->SetAttribute(name, std::to_string(value).c_str());
}

void SetXmlUnsigned(tinyxml2::XMLElement *element, const char *name, std::uint64_t value)
{
    element->SetAttribute(name, std::to_string(value).c_str());
}

// Clamps instead of truncating: 3000000000 gives 2147483647.
int XmlToInt(const char *text)
{
    const std::int64_t value = XmlToInt64(text);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::int64_t XmlToInt64(const char *text)
{
    if (!text)
        return 0;
    // strtoll stops at the first character that is not a digit, so 12abc gives 12 and abc gives 0;
    // a number out of range gives the nearest limit.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int64_t>(value);
}

std::uint64_t XmlToUInt64(const char *text)
{
    if (!text)
        return 0;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    return static_cast<std::uint64_t>(value);
}

std::string CutUtf8(const std::string &text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text is longer than maxBytes here, so text[end] is a valid index. With the bytes 61 C3 A9
    // and maxBytes 2, text[2] is a continuation byte, end drops to 1 and only 61 remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string CutUtf8(const char *text, std::size_t maxBytes)
{
    if (!text)
        return std::string();
    // One byte beyond the limit is taken so that the other overload can tell that the text is too
    // long and whether the cut falls inside a character.
    return CutUtf8(std::string(text, strnlen(text, maxBytes + 1)), maxBytes);
}

} // namespace detail
