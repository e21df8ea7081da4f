// Digest, text and error-code helpers.

#include "protocol/ErrorMap.h"
#include "protocol/Md5.h"
#include "protocol/TextCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Md5Hex(const std::string &input)
{
    unsigned char digest[16];
    md5_calc(digest, reinterpret_cast<const unsigned char *>(input.data()),
             static_cast<unsigned int>(input.size()));
    // 32 hex digits and the terminator. Each snprintf writes two digits and a zero that the next
    // one overwrites; the last zero lands at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

std::string Digest8(const char *password)
{
    // One byte more than the 8 digest characters and zeroed beforehand, so the text is terminated
    // even if MD5Encrypt writes no terminator.
    unsigned char out[9] = {};
    MD5Encrypt(reinterpret_cast<const signed char *>(password), out);
    return reinterpret_cast<char *>(out);
}

} // namespace

TEST(PasswordDigest, Md5AndTheEightCharacterDigest)
{
    // RFC 1321 test suite, including inputs that cross the 56/64-byte padding edges.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    // 80 characters: one full 64-byte block and 16 bytes carried into a second.
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // 55 bytes, the 0x80 marker and the 8-byte length fill exactly one 64-byte block. It is the
    // longest input that needs no second one.
    EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // The data fills a block by itself, so the padding needs a whole block of its own.
    EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");

    EXPECT_EQ(Digest8("abc"), "LkM7s2Ht");
    const std::string empty = Digest8("");
    EXPECT_EQ(empty.size(), 8u) << "the empty password still gets 8 characters";
    EXPECT_EQ(empty, "tlJwpbo6");
    // The same password must give the same digest on each call, and a change in its last character
    // must show in the 8 characters.
    EXPECT_EQ(Digest8("123456"), Digest8("123456"));
    EXPECT_NE(Digest8("123456"), Digest8("123457"));
}

TEST(TextCodec, GbkAndUtf8)
{
    char out[64];
    // "中文" in GBK and in UTF-8.
    const std::string gbk = "\xD6\xD0\xCE\xC4", utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    // Despite its name the function takes GBK bytes. The return value counts output bytes without
    // the terminator: two characters of 3 bytes each give 6, and 4 on the way back.
    EXPECT_EQ(Change_Unicode_UTF8(gbk.c_str(), static_cast<int>(gbk.size()), out, sizeof out), 6);
    EXPECT_EQ(std::string(out), utf8);
    EXPECT_EQ(Change_Utf8_Unicode(utf8.c_str(), out, sizeof out), 4);
    EXPECT_EQ(std::string(out), gbk);
    // The length is only an upper bound. Conversion stops at the terminator after 5 characters and
    // does not read on to 64.
    EXPECT_EQ(Change_Unicode_UTF8("admin", 64, out, sizeof out), 5);
    EXPECT_STREQ(out, "admin");

    // An invalid sequence and an output that does not fit both fail.
    EXPECT_EQ(Change_Unicode_UTF8("\xFF\xFF", 2, out, sizeof out), -1);
    // The text needs 6 bytes and a terminator. With room for 4 the call fails and does not return
    // a shortened text.
    EXPECT_EQ(Change_Unicode_UTF8(gbk.c_str(), 4, out, 4), -1);
}

TEST(ErrorMap, DeviceCodesToSdkErrors)
{
    // Several device codes share one SDK error, such as 104 and 208, so the mapping cannot be
    // reversed. Codes without an error of their own, like 999, 0 and -1, give -10009.
    struct {
        long device, sdk;
    } cases[] = {{205, -11302}, {999, -10009}, {104, -11305}, {208, -11305}, {202, -11306},
                 {107, -11300}, {121, -11204}, {609, -11405}, {101, -10009}, {0, -10009}, {-1, -10009}};
    for (const auto &c : cases)
        EXPECT_EQ(MapDeviceError(c.device), c.sdk) << c.device;
}
