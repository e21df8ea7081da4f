/*
 * Reads the XML plug-in catalogue, checks the files each entry names and keeps the accepted
 * entries in two maps keyed by fac. LoadFile resets the state, parses the file and passes the
 * document to parseXmlInside, which gives each section's Total element to its own reader. The
 * readers send every path through CheckFiles and CheckPath, which resolve it against m_sdkDir, so
 * that folder must be set before parsing. Refusals do not stop the reading; they clear m_allWell,
 * which LoadFile checks at the end.
 */
#include "SDKLoader.h"

#include "AtomicFile.h"
#include "DataCenter.h"
#include "FileCaps.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "LogicLog.h"
#include "LogicTips.h"
#include "XmlModelFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <tinyxml2.h>

namespace {

// With the terminating null, 255 bytes exactly fill the 256-byte path fields of the info structs.
constexpr int kMaxPathBytes = 255;

// Also returns true when stat fails or a wanted regular file is something else, so a doubtful path
// is refused. Mode 0666 gives true, 0644 false.
bool WritableByOthers(const QString &path, bool wantRegular)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (wantRegular && !S_ISREG(st.st_mode))
        return true;
    return (st.st_mode & S_IWOTH) != 0;
}

// QueryIntAttribute leaves value alone when the attribute is absent or not a number, so the preset
// survives.
int IntAttribute(const tinyxml2::XMLElement *element, const char *name, int missing)
{
    int value = missing;
    element->QueryIntAttribute(name, &value);
    return value;
}

template <size_t N>
void CopyAttribute(char (&field)[N], const tinyxml2::XMLElement *element, const char *name)
{
    FixedText::Copy(field, element->Attribute(name));
}

} // namespace

CSDKLoader::CSDKLoader(ILogicTips *tips) : m_tips(tips) {}

// The text is judged before the disk is touched, so "../x.so" is PATH_UNSAFE whether or not it
// exists, while a plain "a/x.so" that is absent is PATH_MISSING.
CSDKLoader::PathCheck CSDKLoader::CheckPath(const QString &sdkDir, const QByteArray &relative, QString *canonical)
{
    if (relative.isEmpty() || relative.size() > kMaxPathBytes || relative.startsWith('/'))
        return PATH_UNSAFE;
    // Compares whole components: "lib/../x.so" is refused, but a name such as "a..b.so" passes.
    for (const QByteArray &part : relative.split('/'))
        if (part == "..")
            return PATH_UNSAFE;
    const QString sdk = QFileInfo(sdkDir).canonicalFilePath();
    if (sdk.isEmpty())
        return PATH_MISSING;
    const QFileInfo file(sdkDir + QLatin1Char('/') + QString::fromUtf8(relative));
    if (!file.exists())
        return PATH_MISSING;
    const QString real = file.canonicalFilePath();
    // The added slash matters: without it, /opt/SDKold/x.so would count as inside /opt/SDK.
    if (real.isEmpty() || !real.startsWith(sdk + QLatin1Char('/')) || WritableByOthers(real, true))
        return PATH_UNSAFE;
    // Every folder from the file's up to the SDK folder, which someone else
    // could otherwise swap the file in.
    for (QString dir = QFileInfo(real).absolutePath();; dir = QFileInfo(dir).absolutePath()) {
        if (WritableByOthers(dir, false))
            return PATH_UNSAFE;
        // Tested after the permission check, so the SDK folder itself is covered: for
        // /opt/SDK/a/x.so the loop checks /opt/SDK/a and /opt/SDK, then stops.
        if (dir == sdk || !dir.startsWith(sdk))
            break;
    }
    if (canonical)
        *canonical = real;
    return PATH_OK;
}

void CSDKLoader::Refuse(const char *section, const char *path, const char *why)
{
    qCWarning(lcLogic).noquote() << section << "entry" << QString::fromUtf8(path ? path : "") << "refused:" << why;
    m_allWell = false;
}

// An entry without a path becomes an empty string, which CheckPath finds unsafe, so it is refused.
// When the main file is missing, the further files are not looked at.
bool CSDKLoader::CheckFiles(tinyxml2::XMLElement *entry, const char *path)
{
    const char *section = entry->Name();
    const PathCheck main = CheckPath(m_sdkDir, QByteArray(path ? path : ""));
    if (main == PATH_UNSAFE) {
        Refuse(section, path, "not a plain relative path to a file inside the SDK folder that only its owner may write");
        return false;
    }
    // A missing library is accepted here and left out silently when loading.
    if (main == PATH_MISSING)
        return true;
    for (tinyxml2::XMLElement *file = entry->FirstChildElement("Filepath"); file;
         file = file->NextSiblingElement("Filepath")) {
        const char *further = file->Attribute("path");
        // Stricter than for the main file: here PATH_MISSING refuses the entry too.
        if (!further || CheckPath(m_sdkDir, QByteArray(further)) != PATH_OK) {
            Refuse(section, path, "a further file is missing or not inside the SDK folder");
            return false;
        }
    }
    return true;
}

void CSDKLoader::LoadFile(const QString &path)
{
    m_path = path;
    // Cleared before any early return, so a failed reload leaves no entries from the previous
    // catalogue.
    m_netSDKs.clear();
    m_playSDKs.clear();
    m_allWell = true;
    if (path.isEmpty())
        return;
    m_sdkDir = QFileInfo(path).absolutePath();
    bool missing = false;
    CReason problem = AtomicFile::WholeFileProblem(path, kMaxSdkCatalogueBytes, &missing);
    if (missing) {
        qCWarning(lcLogic).noquote() << "No plug-in catalogue at" << path;
        return;
    }
    tinyxml2::XMLDocument doc;
    if (problem.IsEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem = CReason(QT_TR_NOOP("Reason.it cannot be read"), {}, file.errorString());
        } else {
            // What the file holds, not the cap: a read of the cap would allocate it.
            const QByteArray text = file.read(file.size());
            if (doc.Parse(text.constData(), static_cast<size_t>(text.size())) != tinyxml2::XML_SUCCESS)
                problem = XmlModelFile::XmlParseFailure(doc);
            else if (parseXmlInside(doc) != 0)
                problem = CReason(QT_TR_NOOP("Reason.it names no device plug-in or no play plug-in"));
        }
    }
    const QString title = Tr("System.Prompt");
    QString message;
    if (!problem.IsEmpty()) {
        // The catalogue belongs to the installation and nothing writes it: it stays.
        AtomicFile::ReportDamaged(path, problem, QString());
        const QString text = Tr(
            QT_TR_NOOP("System.The plug-in catalogue cannot be read, so no device can be reached: %1 (%2)"));
        // The two-argument form fills both places in one pass, so a "%2" inside the path is not
        // replaced.
        message = text.arg(path, Tr(problem));
    } else if (!m_allWell) {
        message = Tr("System.An error is accured on loading SDK!");
    } else {
        return;
    }
    if (m_tips)
        m_tips->ShowWarning(message, title);
    else
        qCWarning(lcLogic).noquote() << title << message;
}

// Both sections must be present before either is read. A section without Total is skipped and the
// result is still 0.
int CSDKLoader::parseXmlInside(tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLElement *net = doc.FirstChildElement("NetSDK");
    tinyxml2::XMLElement *play = doc.FirstChildElement("PlaySDK");
    if (!net || !play)
        return -201;
    if (tinyxml2::XMLElement *total = net->FirstChildElement("Total"))
        paraseXmlNetSDK(total);
    if (tinyxml2::XMLElement *total = play->FirstChildElement("Total"))
        paraseXmlPlaySDK(total);
    return 0;
}

int CSDKLoader::paraseXmlNetSDK(tinyxml2::XMLElement *total)
{
    int number = 0;
    if (!total || total->QueryIntAttribute("Number", &number) != tinyxml2::XML_SUCCESS)
        return -1;
    int taken = 0;
    for (tinyxml2::XMLElement *entry = total->FirstChildElement("NetSDKName"); entry && taken < number;
         entry = entry->NextSiblingElement("NetSDKName")) {
        // Counted before the checks, so refused entries use up Number as well: with Number 2 and
        // three entries, the third is not read even if the first was refused.
        ++taken;
        _NetSDKInfo info;
        info.fac = IntAttribute(entry, "fac", 0);
        CopyAttribute(info.path, entry, "path");
        CopyAttribute(info.Dirpath, entry, "Dirpath");
        CopyAttribute(info.Info, entry, "Info");
        const char *path = entry->Attribute("path");
        if (entry->QueryIntAttribute("decode", &info.decode) != tinyxml2::XML_SUCCESS) {
            Refuse("NetSDK", path, "no decode");
            continue;
        }
        if (!CheckFiles(entry, path))
            continue;
        m_netSDKs[info.fac] = info;
        // Reached only by accepted entries, so CDataCenter is told of a family only after its
        // files passed.
        _SDK_ENABEL family;
        family.enabled = true;
        family.vendor = info.fac;
        FixedText::Copy(family.label, info.Info);
        CDataCenter::Instance()->SetSDKFacInfo(info.fac, family);
    }
    return 0;
}

// Works like the NetSDK reader, but requires Dirpath instead of decode and tells CDataCenter
// nothing.
int CSDKLoader::paraseXmlPlaySDK(tinyxml2::XMLElement *total)
{
    int number = 0;
    if (!total || total->QueryIntAttribute("Number", &number) != tinyxml2::XML_SUCCESS)
        return -1;
    int taken = 0;
    for (tinyxml2::XMLElement *entry = total->FirstChildElement("PlaySDKName"); entry && taken < number;
         entry = entry->NextSiblingElement("PlaySDKName")) {
        ++taken;
        _PlaySDKInfo info;
        info.fac = IntAttribute(entry, "fac", 0);
        CopyAttribute(info.path, entry, "path");
        CopyAttribute(info.Dirpath, entry, "Dirpath");
        const char *path = entry->Attribute("path");
        if (!entry->Attribute("Dirpath")) {
            Refuse("PlaySDK", path, "no Dirpath");
            continue;
        }
        if (!CheckFiles(entry, path))
            continue;
        // Entries without a readable fac all get key 0, so the last accepted one of them remains.
        m_playSDKs[info.fac] = info;
    }
    return 0;
}
