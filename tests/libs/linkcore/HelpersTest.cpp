// Digest, cipher, text and error-code helpers.

#include "protocol/Des.h"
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
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

std::string Digest8(const char *password)
{
    unsigned char out[9] = {};
    MD5Encrypt(reinterpret_cast<const signed char *>(password), out);
    return reinterpret_cast<char *>(out);
}

std::string Bytes(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

TEST(PasswordDigest, Md5AndTheEightCharacterDigest)
{
    // RFC 1321 test suite, including inputs that cross the 56/64-byte padding edges.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");

    EXPECT_EQ(Digest8("abc"), "LkM7s2Ht");
    const std::string empty = Digest8("");
    EXPECT_EQ(empty.size(), 8u) << "the empty password still gets 8 characters";
    EXPECT_EQ(empty, "tlJwpbo6");
    EXPECT_EQ(Digest8("123456"), Digest8("123456"));
    EXPECT_NE(Digest8("123456"), Digest8("123457"));
}

TEST(Des, KnownVectorsRoundTripsAndPadding)
{
    char out[16] = {};
    // FIPS 46 worked example.
    ASSERT_EQ(DesEncrypt(out, Bytes("0123456789ABCDEF").data(), 8, Bytes("133457799BBCDFF1").data(), 8), 1);
    EXPECT_EQ(std::string(out, 8), Bytes("85E813540F0AB405"));
    ASSERT_EQ(DesEncrypt(out, Bytes("8787878787878787").data(), 8, Bytes("0E329232EA6D0D73").data(), 8), 1);
    EXPECT_EQ(std::string(out, 8), Bytes("0000000000000000"));

    // Two-key triple DES equals E(k1) D(k2) E(k1) of the single cipher.
    const std::string k1 = Bytes("133457799BBCDFF1"), k2 = Bytes("0E329232EA6D0D73");
    const std::string key16 = k1 + k2, plain = Bytes("0123456789ABCDEF");
    char step1[8], step2[8], step3[8], triple[8];
    DesEncrypt(step1, plain.data(), 8, k1.data(), 8);
    DesDecrypt(step2, step1, 8, k2.data(), 8);
    DesEncrypt(step3, step2, 8, k1.data(), 8);
    DesEncrypt(triple, plain.data(), 8, key16.data(), 16);
    EXPECT_EQ(std::string(triple, 8), std::string(step3, 8));
    char back[8];
    DesDecrypt(back, triple, 8, key16.data(), 16);
    EXPECT_EQ(std::string(back, 8), plain);

    // A 3-byte input is one zero-padded block; nothing past it is read.
    char one[8], padded[8];
    DesEncrypt(one, "xyz", 3, k1.data(), 8);
    DesEncrypt(padded, std::string("xyz\0\0\0\0\0", 8).data(), 8, k1.data(), 8);
    EXPECT_EQ(std::string(one, 8), std::string(padded, 8));

    EXPECT_EQ(DesEncrypt(out, nullptr, 8, k1.data(), 8), 0);
    EXPECT_EQ(DesEncrypt(out, "abc", 0, k1.data(), 8), 0);
}

TEST(TextCodec, GbkAndUtf8)
{
    char out[64];
    // "中文" in GBK and in UTF-8.
    const std::string gbk = "\xD6\xD0\xCE\xC4", utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    EXPECT_EQ(Change_Unicode_UTF8(gbk.c_str(), static_cast<int>(gbk.size()), out, sizeof out), 6);
    EXPECT_EQ(std::string(out), utf8);
    EXPECT_EQ(Change_Utf8_Unicode(utf8.c_str(), out, sizeof out), 4);
    EXPECT_EQ(std::string(out), gbk);
    EXPECT_EQ(Change_Unicode_UTF8("admin", 64, out, sizeof out), 5);
    EXPECT_STREQ(out, "admin");

    // An invalid sequence and an output that does not fit both fail.
    EXPECT_EQ(Change_Unicode_UTF8("\xFF\xFF", 2, out, sizeof out), -1);
    EXPECT_EQ(Change_Unicode_UTF8(gbk.c_str(), 4, out, 4), -1);
}

TEST(TextCodec, SingleCharacterUtf8)
{
    struct {
        const char *bytes;
        int length;
        wchar_t value;
    } decode[] = {{"A", 1, L'A'},        {"\xC3\xA9", 2, 0xE9},   {"\xE4\xB8\xAD", 3, 0x4E2D},
                  {"\x80", 8, 0},        {"\xFE", 8, 0},          {"\xE4\xB8", 8, 0}};
    for (const auto &c : decode) {
        wchar_t out = 0;
        EXPECT_EQ(Utf_Unicode(out, reinterpret_cast<const unsigned char *>(c.bytes)), c.length) << c.bytes;
        EXPECT_EQ(out, c.value);
    }
    wchar_t unused;
    EXPECT_EQ(Utf_Unicode(unused, nullptr), -1);

    struct {
        wchar_t value;
        int length;
    } encode[] = {{0x7F, 1}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x200000, 5}, {0x4000000, 6}};
    for (const auto &c : encode) {
        char out[8] = {};
        ASSERT_EQ(Single_UNICODE_UTF8(out, c.value), c.length) << std::hex << c.value;
        wchar_t back = 0;
        EXPECT_EQ(Utf_Unicode(back, reinterpret_cast<unsigned char *>(out)), c.length);
        EXPECT_EQ(back, c.value);
    }
    char out[8];
    EXPECT_EQ(Single_UNICODE_UTF8(out, 0), -1);
    EXPECT_EQ(Single_UNICODE_UTF8(out, 0x4E2D), 3);
    EXPECT_EQ(std::string(out, 3), "\xE4\xB8\xAD");
}

TEST(ErrorMap, DeviceCodesToSdkErrors)
{
    struct {
        long device, sdk;
    } cases[] = {{205, -11302}, {999, -10009}, {104, -11305}, {208, -11305}, {202, -11306},
                 {107, -11300}, {121, -11204}, {609, -11405}, {101, -10009}, {0, -10009}, {-1, -10009}};
    for (const auto &c : cases)
        EXPECT_EQ(MapDeviceError(c.device), c.sdk) << c.device;
}
