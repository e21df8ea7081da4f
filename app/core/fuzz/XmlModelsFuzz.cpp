// Feeds arbitrary documents to every per-user XML model's reader, then has
// each model write out what it read.
#include "XMLAlarmLink.h"
#include "XMLDriveManage.h"
#include "XMLMonitorScheme.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"

#include <tinyxml2.h>
#include <cstddef>
#include <cstdint>

namespace {

// Takes one model through a read and a write; packetXmlInside runs whatever parseXmlInside made of
// the document. The model is new each time, so its members carry nothing over from an earlier
// input.
template <typename Model>
void ReadAndWrite(tinyxml2::XMLDocument &doc)
{
    Model model;
    model.parseXmlInside(doc);
    tinyxml2::XMLDocument out;
    model.packetXmlInside(out);
    tinyxml2::XMLPrinter printer;
    out.Print(&printer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    tinyxml2::XMLDocument doc;
    // The size is passed because the input has no terminating zero; malformed or empty input ends
    // here.
    if (doc.Parse(reinterpret_cast<const char *>(data), size) != tinyxml2::XML_SUCCESS)
        return 0;
    // One parsed document goes to each model in turn, whichever of them its layout suits.
    ReadAndWrite<XMLAlarmLink>(doc);
    ReadAndWrite<XMLMonitorScheme>(doc);
    ReadAndWrite<CXmlBackUpManager>(doc);
    ReadAndWrite<CXmlBackupPeriodTimeManager>(doc);
    ReadAndWrite<XMLDriveManage>(doc);
    ReadAndWrite<XMLUserInfo>(doc);
    ReadAndWrite<XMLUserList>(doc);
    return 0;
}
