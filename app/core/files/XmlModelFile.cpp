#include "XmlModelFile.h"

#include "AtomicFile.h"
#include "FileCaps.h"

#include <QFile>
#include <QString>
#include <tinyxml2.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace XmlModelFile {

int LoadXmlModel(tinyxml2::XMLDocument &doc, const char *path, std::int64_t maxBytes)
{
    doc.Clear();
    const QString name = QString::fromUtf8(path);
    bool missing = false;
    const CReason problem = AtomicFile::WholeFileProblem(name, maxBytes, &missing);
    if (missing)
        return -102;
    // An empty file holds nothing to keep: it is reported and reads as missing.
    if (problem.Is(AtomicFile::kEmptyFile)) {
        AtomicFile::ReportDamaged(name, problem, QString());
        return -102;
    }
    // Anything else that cannot be read goes aside, so that the model's next
    // save neither writes over it nor fails on it for good.
    if (!problem.IsEmpty()) {
        AtomicFile::SetAsideDamaged(name, problem);
        return -102;
    }
    // Read here rather than by the parser, so that a file that cannot be
    // read is told in the system's words.
    QFile file(name);
    // What the file holds, not the cap: a read of the cap would allocate it.
    const QByteArray text = file.open(QIODevice::ReadOnly)
        ? file.read(std::min<std::int64_t>(file.size(), maxBytes) + 1)
        : QByteArray();
    if (!file.isOpen() || file.error() != QFileDevice::NoError || text.size() > maxBytes) {
        AtomicFile::SetAsideDamaged(name, CReason(kUnreadable, {}, file.errorString()));
        return -102;
    }
    const tinyxml2::XMLError error = doc.Parse(text.constData(), static_cast<size_t>(text.size()));
    if (error == tinyxml2::XML_SUCCESS)
        return 0;
    const CReason reason = XmlModelFile::XmlParseFailure(doc);
    doc.Clear();
    if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT)
        AtomicFile::ReportDamaged(name, CReason(XmlModelFile::kBlankFile), QString());
    else
        AtomicFile::SetAsideDamaged(name, reason);
    return -102;
}

CReason XmlParseFailure(const tinyxml2::XMLDocument &doc)
{
    // The parser's own error text (its error's name and number) tells a
    // reader nothing the line does not: it is left out.
    if (doc.ErrorID() == tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED ||
        doc.ErrorID() == tinyxml2::XML_ERROR_FILE_NOT_FOUND ||
        doc.ErrorID() == tinyxml2::XML_ERROR_FILE_READ_ERROR)
        return CReason(kUnreadable);
    return CReason(QT_TR_NOOP("Reason.its text is not well formed (line %1)"),
                   {QString::number(doc.ErrorLineNum())});
}

int SaveXmlModel(const tinyxml2::XMLDocument &doc, const char *path, bool privateFile)
{
    return AtomicFile::SaveXml(doc, QString::fromUtf8(path), privateFile) ? 0 : -102;
}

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

namespace {

// Sign and magnitude of the leading decimal number (0 when there are no
// digits); false for a null text or a magnitude beyond 64 bits.
bool LeadingNumber(const char *text, bool &negative, std::uint64_t &magnitude)
{
    if (!text)
        return false;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = static_cast<unsigned>(*text - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

} // namespace

bool XmlParseInt64(const char *text, std::int64_t &out)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!LeadingNumber(text, negative, magnitude))
        return false;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)
            return false;
        out = magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                      : -static_cast<std::int64_t>(magnitude);
        return true;
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    out = static_cast<std::int64_t>(magnitude);
    return true;
}

bool XmlParseUInt64(const char *text, std::uint64_t &out)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!LeadingNumber(text, negative, magnitude) || (negative && magnitude != 0))
        return false;
    out = magnitude;
    return true;
}

bool XmlParseInt(const char *text, int &out)
{
    std::int64_t value = 0;
    if (!XmlParseInt64(text, value) || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

int XmlToInt(const char *text)
{
    int value = 0;
    return XmlParseInt(text, value) ? value : 0;
}

std::int16_t XmlToInt16(const char *text)
{
    const int value = XmlToInt(text);
    return value < INT16_MIN || value > INT16_MAX ? 0 : static_cast<std::int16_t>(value);
}

std::int64_t XmlToInt64(const char *text)
{
    std::int64_t value = 0;
    return XmlParseInt64(text, value) ? value : 0;
}

std::uint64_t XmlToUInt64(const char *text)
{
    std::uint64_t value = 0;
    return XmlParseUInt64(text, value) ? value : 0;
}

} // namespace XmlModelFile
