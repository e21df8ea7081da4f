/*
 * Checks CBlowFish against published results, encrypting and decrypting in the ECB, CBC and CFB
 * modes, and checks that it leaves data alone when the length is not a whole number of blocks.
 * EncryptBytes and DecryptBytes build a cipher object from the key and the chain block for each
 * call and run it over a whole buffer. The calls that take a single block are held against the
 * same vectors as the buffer ones.
 */
#include "BlowFish.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The pointer is good only while the array lives and stays unchanged.
const unsigned char *Bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

QByteArray EncryptBytes(const QByteArray &key, const QByteArray &plain, int mode,
                        const CBlowFish::SBlock &chain = CBlowFish::SBlock())
{
    const CBlowFish bf(Bytes(key), static_cast<unsigned long>(key.size()), chain);
    // Sized before the call, because Encrypt writes through a bare pointer and the output is as
    // long as the input; plain must therefore be whole 8-byte blocks.
    QByteArray out(plain.size(), '\0');
    bf.Encrypt(Bytes(plain), reinterpret_cast<unsigned char *>(out.data()),
               static_cast<unsigned long>(plain.size()), mode);
    return out;
}

QByteArray DecryptBytes(const QByteArray &key, const QByteArray &cipher, int mode,
                        const CBlowFish::SBlock &chain = CBlowFish::SBlock())
{
    const CBlowFish bf(Bytes(key), static_cast<unsigned long>(key.size()), chain);
    // Decrypt works in place. Calling data() on the shared copy detaches it, so the caller's
    // cipher text keeps its bytes.
    QByteArray out = cipher;
    bf.Decrypt(reinterpret_cast<unsigned char *>(out.data()), static_cast<unsigned long>(out.size()), mode);
    return out;
}

} // namespace

// Published ECB vectors, including variable key lengths (the 24-byte key
// F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677 cut to n bytes).
TEST(BlowFish, PublishedEcbVectors)
{
    const struct { const char *key, *plain, *cipher; } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const auto &c : cases) {
        const QByteArray key = Hex(c.key);
        EXPECT_EQ(EncryptBytes(key, Hex(c.plain), CBlowFish::ECB).toHex().toUpper(), c.cipher) << c.key;
        EXPECT_EQ(DecryptBytes(key, Hex(c.cipher), CBlowFish::ECB), Hex(c.plain)) << c.key;

        // The block operations agree with the buffer ones.
        const CBlowFish bf(Bytes(key), static_cast<unsigned long>(key.size()));
        const QByteArray plain = Hex(c.plain);
        // A block is two 32-bit halves, each with its first byte highest: 0123456789ABCDEF splits
        // into 0x01234567 and 0x89ABCDEF.
        CBlowFish::SBlock block(qFromBigEndian<quint32>(plain.constData()),
                                qFromBigEndian<quint32>(plain.constData() + 4));
        bf.Encrypt(block);
        EXPECT_EQ(block.m_uil, qFromBigEndian<quint32>(Hex(c.cipher).constData())) << c.key;
        // Takes the block as Encrypt left it, so the round trip has to bring back the plain
        // halves.
        bf.Decrypt(block);
        EXPECT_EQ(block.m_uir, qFromBigEndian<quint32>(plain.constData() + 4)) << c.key;
    }
}

// The published chaining vectors: "7654321 Now is the time for " and its zero,
// padded with zeros to 32 bytes, chain block FEDCBA9876543210.
TEST(BlowFish, PublishedChainingVectors)
{
    const QByteArray key = Hex("0123456789ABCDEFF0E1D2C3B4A59687");
    QByteArray plain("7654321 Now is the time for ");
    // The text has 28 characters, so 4 zeros make it 32, which is four whole blocks.
    plain.append(QByteArray(32 - plain.size(), '\0'));
    const CBlowFish::SBlock chain(0xFEDCBA98, 0x76543210);

    const QByteArray cbc = EncryptBytes(key, plain, CBlowFish::CBC, chain);
    EXPECT_EQ(cbc.toHex().toUpper(), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    EXPECT_EQ(DecryptBytes(key, cbc, CBlowFish::CBC, chain), plain);

    const QByteArray cfb = EncryptBytes(key, plain, CBlowFish::CFB, chain);
    // Compares 29 bytes, the text and its zero. CFB combines each plain byte with the key stream
    // by XOR, so the 3 further padding bytes only affect the cipher bytes after these.
    EXPECT_TRUE(cfb.toHex().toUpper().startsWith("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3"));
    EXPECT_EQ(DecryptBytes(key, cfb, CBlowFish::CFB, chain), plain);

    // Every call starts again from the chain block.
    EXPECT_EQ(EncryptBytes(key, plain, CBlowFish::CBC, chain), cbc);
}

TEST(BlowFish, LengthsThatAreNotWholeBlocksChangeNothing)
{
    const QByteArray key = Hex("0123456789ABCDEF");
    const CBlowFish bf(Bytes(key), 8);
    // Nothing at all, less than one block, and one and a half: with 12, even the first whole block
    // must stay as it was.
    for (unsigned long length : {0ul, 7ul, 12ul}) {
        unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        unsigned char before[16];
        memcpy(before, data, sizeof data);
        bf.Encrypt(data, length, CBlowFish::ECB);
        bf.Decrypt(data, length, CBlowFish::CBC);
        // Compares all 16 bytes, more than any of the lengths, so a write past the given length
        // would show too.
        EXPECT_EQ(memcmp(data, before, sizeof data), 0) << length;
    }
}
