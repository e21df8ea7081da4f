// The plug-in's text and address conversions.

#include "TextCodec.h"

#include <gtest/gtest.h>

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
