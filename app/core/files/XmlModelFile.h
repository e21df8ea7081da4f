#pragma once

#include "FileCaps.h"
#include "Reason.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tinyxml2 { class XMLDocument; class XMLElement; }

// Shared plumbing of the per-user XML file models: whole-file load and save
// with the models' result codes, and number and text conversions that never
// overflow a field.
namespace XmlModelFile {

// Loads path into doc: 0, or -102 when the file is missing, cannot be read or
// is not well-formed XML. A file that is there but does not parse, is over
// maxBytes or is a folder is moved aside, so that the next save of the model
// cannot write over what it held; an empty or blank one reads as missing.
// Each of these is reported (AtomicFile::ReportDamaged).
int LoadXmlModel(tinyxml2::XMLDocument &doc, const char *path, std::int64_t maxBytes = kMaxOperatorXmlBytes);

// The reason of a file holding only blank space.
inline constexpr char kBlankFile[] = QT_TR_NOOP("Reason.blank");

// Why doc, whose load or parse failed, could not be read: not well-formed
// (with the line), or the file could not be read.
CReason XmlParseFailure(const tinyxml2::XMLDocument &doc);

// The reason of a file that cannot be opened or read through.
inline constexpr char kUnreadable[] = QT_TR_NOOP("Reason.it cannot be read");

// Prints doc and replaces path with it whole: 0, or -102 when it could not be
// written (the previous file is then unchanged). privateFile makes the file
// readable by its owner only (files that hold passwords).
int SaveXmlModel(const tinyxml2::XMLDocument &doc, const char *path, bool privateFile = false);

// Adds the declaration <?xml version="1.0" encoding="UTF-8"?> and the root element.
tinyxml2::XMLElement *NewXmlModelRoot(tinyxml2::XMLDocument &doc, const char *rootName);

// Sets a number attribute as decimal text.
void SetXmlNumber(tinyxml2::XMLElement *element, const char *name, std::int64_t value);
void SetXmlUnsigned(tinyxml2::XMLElement *element, const char *name, std::uint64_t value);

// Decimal conversions in the manner of atoi (leading blanks, an optional sign,
// digits up to the first other character, 0 for none). The Parse forms return
// false for a null text and for a value outside the field's range, which is
// refused, never cut to fit; the To forms read such a value as 0.
bool XmlParseInt64(const char *text, std::int64_t &out);
bool XmlParseUInt64(const char *text, std::uint64_t &out);
bool XmlParseInt(const char *text, int &out);
int XmlToInt(const char *text);
std::int16_t XmlToInt16(const char *text);
std::int64_t XmlToInt64(const char *text);
std::uint64_t XmlToUInt64(const char *text);

} // namespace XmlModelFile
