// The plug-in folder of the run-time tree: the catalogue the application reads
// and the libraries it names, each finding the others through $ORIGIN.
#include "FrameDeckTestUtil.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks an installed plug-in folder from two sides, starting no plug-in. The first test parses
// the XML catalogue and looks up on disk the paths it names; the second starts from the libraries
// on disk and reads their dynamic sections through readelf. Both work under this one root, fixed
// at compile time. An entry's own fields are mostly checked with EXPECT, so one run can report
// several faults, while a pointer about to be followed is checked with ASSERT.
const std::string kSdk = WD_SDK_DIR;

// A missing attribute arrives here as null and counts as absent. An empty one must too, since the
// joined path would then name the folder itself.
bool InSdk(const char *relative)
{
    return relative && *relative && fdtest::Exists(kSdk + "/" + relative);
}

// Matches ".so" anywhere in the name, so libCodecBridge.so.1.0.0 counts; symbolic links are passed
// over. A folder that cannot be opened gives an empty list.
std::vector<std::string> Libraries()
{
    std::vector<std::string> names;
    if (DIR *d = opendir(kSdk.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.find(".so") != std::string::npos && e->d_type == DT_REG)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// The values of one kind of dynamic entry (NEEDED, RUNPATH, RPATH).
std::vector<std::string> Dynamic(const std::string &library, const std::string &kind)
{
    std::istringstream in(fdtest::Run("readelf -d '" + kSdk + "/" + library + "'"));
    std::vector<std::string> values;
    for (std::string line; std::getline(in, line);) {
        if (line.find("(" + kind + ")") == std::string::npos)
            continue;
        // A line ending in "(RUNPATH) Library runpath: [$ORIGIN:$ORIGIN/lib]" gives two values,
        // $ORIGIN and $ORIGIN/lib; a NEEDED line gives one. Empty brackets give none.
        const size_t open = line.find('['), close = line.rfind(']');
        std::stringstream list(line.substr(open + 1, close - open - 1));
        for (std::string v; std::getline(list, v, ':');)
            values.push_back(v);
    }
    return values;
}

} // namespace

TEST(Catalogue, NamesThePlayPlugInAndWhatItNeeds)
{
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile((kSdk + "/SDKInfo.xml").c_str()), tinyxml2::XML_SUCCESS);
    // Both sections must be there, or the application reads nothing at all.
    const tinyxml2::XMLElement *net = doc.FirstChildElement("NetSDK");
    const tinyxml2::XMLElement *play = doc.FirstChildElement("PlaySDK");
    ASSERT_TRUE(net && play);

    const tinyxml2::XMLElement *playTotal = play->FirstChildElement("Total");
    ASSERT_TRUE(playTotal);
    // The default of -1 makes a missing number fail instead of passing for a real count.
    EXPECT_EQ(playTotal->IntAttribute("Number", -1), 1);
    const tinyxml2::XMLElement *deck = playTotal->FirstChildElement("PlaySDKName");
    ASSERT_TRUE(deck);
    EXPECT_STREQ(deck->Attribute("path"), "libPlayApiDeck.so");
    EXPECT_EQ(deck->IntAttribute("fac", -1), 0);
    EXPECT_TRUE(deck->Attribute("Dirpath")) << "a play entry without Dirpath is refused";
    EXPECT_TRUE(InSdk(deck->Attribute("path")));
    std::vector<std::string> further;
    for (auto *f = deck->FirstChildElement("Filepath"); f; f = f->NextSiblingElement("Filepath")) {
        EXPECT_TRUE(InSdk(f->Attribute("path"))) << (f->Attribute("path") ? f->Attribute("path") : "no path");
        // A missing path still takes its place as an empty string, so the comparison below, which
        // is exact in order and length, fails.
        further.push_back(f->Attribute("path") ? f->Attribute("path") : "");
    }
    EXPECT_EQ(further,
              std::vector<std::string>({"libFrameDeck.so", "libChunkSieve.so", "libCodecBridge.so.1.0.0"}));

    // The network entries: each with decode, its files present; the count
    // says how many there are.
    const tinyxml2::XMLElement *netTotal = net->FirstChildElement("Total");
    ASSERT_TRUE(netTotal);
    int entries = 0;
    for (auto *e = netTotal->FirstChildElement("NetSDKName"); e; e = e->NextSiblingElement("NetSDKName")) {
        ++entries;
        EXPECT_TRUE(e->Attribute("decode")) << "a network entry without decode is refused";
        EXPECT_EQ(e->IntAttribute("decode", -1), 0) << "decoded by the play plug-in";
        EXPECT_TRUE(InSdk(e->Attribute("path")));
        for (auto *f = e->FirstChildElement("Filepath"); f; f = f->NextSiblingElement("Filepath"))
            EXPECT_TRUE(InSdk(f->Attribute("path")));
    }
    EXPECT_EQ(netTotal->IntAttribute("Number", -1), entries);
    // Without libKQSDK.so the section must still hold a Total, with Number 0 and no entries.
    EXPECT_EQ(entries, fdtest::Exists(kSdk + "/libKQSDK.so") ? 1 : 0)
        << "the network plug-in is listed once it is built";
}

TEST(Catalogue, EveryLibraryFindsTheOthersBesideIt)
{
    const std::vector<std::string> libraries = Libraries();
    for (const char *wanted : {"libPlayApiDeck.so", "libFrameDeck.so", "libChunkSieve.so",
                               "libCodecBridge.so.1.0.0", "libLinkCore.so"})
        EXPECT_TRUE(fdtest::Exists(kSdk + "/" + wanted)) << wanted;
    // Keeps the loop from passing over an empty list. It is a lower bound because libKQSDK.so may
    // be a sixth.
    ASSERT_GE(libraries.size(), 5u);
    for (const std::string &library : libraries) {
        SCOPED_TRACE(library);
        const std::vector<std::string> runpath = Dynamic(library, "RUNPATH");
        // Needed because the loop below would pass with no entries at all.
        EXPECT_FALSE(runpath.empty());
        for (const std::string &dir : runpath)
            EXPECT_EQ(dir.rfind("$ORIGIN", 0), 0u) << "no folder of the build: " << dir;
        EXPECT_TRUE(Dynamic(library, "RPATH").empty());
        // The project's own libraries it needs lie beside it.
        for (const std::string &needed : Dynamic(library, "NEEDED")) {
            // Compared as prefixes, so a versioned name such as libCodecBridge.so.1 matches, while
            // system libraries are left out.
            for (const char *own :
                 {"libFrameDeck", "libChunkSieve", "libLinkCore", "libKQSDK", "libCodecBridge"}) {
                if (needed.rfind(own, 0) == 0) {
                    // The loader looks for exactly the name recorded in NEEDED, so the file must
                    // exist under that name, version suffix included.
                    EXPECT_TRUE(fdtest::Exists(kSdk + "/" + needed)) << needed;
                }
            }
        }
    }
}
