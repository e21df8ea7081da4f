// The plug-in's text and address conversions.

#include "kqsdk/ConfigRecords.h"
#include "kqsdk/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string ToGbk(const std::string &utf8, size_t outSize = 256)
{
    std::string out(outSize, '\0');
    const size_t n = kq::Change_Utf8_Unicode(utf8.c_str(), utf8.size() + 1, &out[0], out.size());
    return out.substr(0, n);
}

std::string ToUtf8(const std::string &gbk, size_t outSize = 256)
{
    std::string out(outSize, '\0');
    const size_t n = kq::Change_Unicode_UTF8(gbk.c_str(), gbk.size() + 1, &out[0], out.size());
    return out.substr(0, n);
}

} // namespace

TEST(KqsdkText, GbkAndUtf8RoundTrip)
{
    struct Row {
        std::string utf8, gbk;
    };
    const Row rows[] = {
        {"", ""},
        {"admin 01", "admin 01"},
        {"前门", "\xC7\xB0\xC3\xC5"},
        {"通道1 east", "\xCD\xA8\xB5\xC0" "1 east"},
        {"é", "\xA8\xA6"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ToGbk(row.utf8), row.gbk) << row.utf8;
        EXPECT_EQ(ToUtf8(row.gbk), row.utf8) << row.utf8;
    }
}

TEST(KqsdkText, BadInputAndSmallFields)
{
    // UTF-8 to GBK: bytes that start no character are skipped, characters
    // GBK lacks become '?'.
    EXPECT_EQ(ToGbk("a\x80" "b\xFF" "c"), "abc");
    EXPECT_EQ(ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(ToGbk("ab\xE5\x89"), "ab") << "a cut character at the end";
    // GBK to UTF-8: a byte pair that is not GBK ends the text.
    EXPECT_EQ(ToUtf8("ok\xFF\xFFmore"), "ok");
    EXPECT_EQ(ToUtf8("ab\xC7"), "ab");
    // A field too small cuts before the first character that does not fit
    // and stays terminated.
    EXPECT_EQ(ToUtf8("\xC7\xB0\xC3\xC5", 6), "前");
    EXPECT_EQ(ToGbk("前门", 4), "\xC7\xB0");
    char field[8];
    std::memcpy(field, "\xC7\xB0\xC3\xC5\xC7\xB0\xC3\xC5", 8); // no terminator
    kq::FieldToUtf8(field, sizeof field);
    EXPECT_STREQ(field, "前门");
    kq::FieldFromUtf8(field, sizeof field);
    EXPECT_STREQ(field, "\xC7\xB0\xC3\xC5");
}

// Device texts longer than the plug-in's field: handed out cut at a
// character; back unchanged, the device's bytes stay; edited, copied cut at
// a character, false when something was lost.
TEST(KqsdkText, DeviceTextsKeptUnlessEdited)
{
    struct Row {
        std::string device;   // the device's 8-byte field
        std::string shown;    // handed out in a 6-byte field
        std::string returned; // what comes back in that field
        std::string stored;   // the device's field after
        bool whole;
    };
    const std::string cat = "\xF0\x9F\x90\xB1"; // a 4-byte character
    const Row rows[] = {
        {"abcdefgh", "abcde", "abcde", "abcdefgh", true},
        {"前门x", "前", "前", "前门x", true},
        {"ab" + cat + "c", "ab", "ab", "ab" + cat + "c", true},
        {"ab\x80", "ab", "ab", "ab\x80", true},
        {"abcdefgh", "abcde", "xyz", "xyz", true},
        {"abcdefgh", "abcde", "ab\xE5\x89", "ab", false},
        {"abcdefgh", "abcde", "abcdef", "abcdef", true},
        {"abc", "abc", "ab" + cat, "ab" + cat, true},
        {"abc", "abc", "ab\xF0\x9F\x90", "ab", false},
    };
    for (const Row &row : rows) {
        unsigned char device[8] = {}, field[6] = {};
        std::memcpy(device, row.device.data(), std::min<size_t>(row.device.size(), 8));
        kq::DeviceTextToPlugin(field, sizeof field, device, sizeof device);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(field), strnlen(reinterpret_cast<char *>(field), 6)), row.shown)
            << row.device;
        std::memset(field, 0, sizeof field);
        std::memcpy(field, row.returned.data(), std::min<size_t>(row.returned.size(), 6));
        EXPECT_EQ(kq::PluginTextToDevice(device, sizeof device, field, sizeof field), row.whole) << row.returned;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(device), strnlen(reinterpret_cast<char *>(device), 8)), row.stored)
            << row.returned;
    }
}

// An edited text into a GBK field: cut at a character, false when it lost
// anything.
TEST(KqsdkText, EditedTextToGbkSaysWhenItCut)
{
    struct Row {
        std::string utf8;
        size_t width;
        std::string gbk;
        bool whole;
    };
    const Row rows[] = {
        {"前门", 8, "\xC7\xB0\xC3\xC5", true},
        {"前门", 4, "\xC7\xB0", false},
        {"abc", 4, "abc", true},
        {"abcd", 4, "abc", false},
        {"ab\xE5\x89", 8, "ab", false},
        {"", 4, "", true},
    };
    for (const Row &row : rows) {
        char field[16];
        std::memset(field, 0x55, sizeof field);
        EXPECT_EQ(kq::EditedTextToGbk(row.utf8.c_str(), row.utf8.size() + 1, field, row.width), row.whole) << row.utf8;
        EXPECT_EQ(std::string(field, strnlen(field, row.width)), row.gbk) << row.utf8;
        EXPECT_EQ(field[row.width], 0x55) << "stays in its field";
    }
}

TEST(KqsdkText, ExactConversionIsAllOrNothing)
{
    struct Row {
        std::string utf8;
        size_t outSize;
        bool converted;
        std::string gbk;
    };
    const Row rows[] = {
        {"admin", 6, true, "admin"},
        {"前门", 5, true, "\xC7\xB0\xC3\xC5"},
        {"", 1, true, ""},
        {"\xC5\x81ukasz", 64, false, ""},         // no GBK form
        {"x\xF0\x9F\x98\x80y", 64, false, ""},  // no GBK form
        {"a\x80" "b", 64, false, ""},              // not UTF-8
        {"ab\xE5\x89", 64, false, ""},            // cut character
        {"前门", 4, false, ""},                     // does not fit
    };
    for (const Row &row : rows) {
        char out[64];
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(kq::Utf8ToGbkExact(row.utf8.c_str(), out, row.outSize), row.converted) << row.utf8;
        EXPECT_EQ(std::string(out), row.gbk) << row.utf8;
    }
    EXPECT_FALSE(kq::Utf8ToGbkExact(nullptr, nullptr, 0));
}

TEST(KqsdkText, DottedAddresses)
{
    struct Row {
        const char *text;
        bool ok;
        unsigned char bytes[4];
    };
    const Row rows[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"192.168.1", false, {}},
        {"192.168.1.256", false, {}},
        {"192.168.1.1000", false, {}},
        {"1.2.3.4x", false, {}},
        {"a.b.c.d", false, {}},
        {"", false, {}},
    };
    for (const Row &row : rows) {
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(kq::CstoInt_NET(row.text, &address), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(std::memcmp(&address, row.bytes, 4), 0) << row.text;
            EXPECT_EQ(kq::NetToDotted(row.bytes), row.text);
        }
    }
    EXPECT_FALSE(kq::CstoInt_NET(nullptr, nullptr));
}
