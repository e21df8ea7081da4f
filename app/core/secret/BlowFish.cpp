/*
 * Encrypts and decrypts data in 8-byte blocks with a key schedule built once. The constructor
 * mixes the key into copies of the initial tables, then replaces them with the cipher's own
 * output. The buffer overloads load each block as two words, run it through the single-block
 * overloads and store it. They chain through a local copy of m_oChain, so one call does not affect
 * the next.
 */
#include "BlowFish.h"

#include <cstring>

namespace {

constexpr unsigned long kMaxKeyBytes = 56;

// The casts come before the shifts because a byte promotes to int, where a high bit shifted by 24
// would reach the sign. Bytes 01 02 03 04 give 0x01020304.
CBlowFish::SBlock LoadBlock(const unsigned char *p)
{
    return CBlowFish::SBlock(
        (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3],
        (std::uint32_t(p[4]) << 24) | (std::uint32_t(p[5]) << 16) | (std::uint32_t(p[6]) << 8) | p[7]);
}

void StoreBlock(const CBlowFish::SBlock &b, unsigned char *p)
{
    p[0] = static_cast<unsigned char>(b.m_uil >> 24);
    p[1] = static_cast<unsigned char>(b.m_uil >> 16);
    p[2] = static_cast<unsigned char>(b.m_uil >> 8);
    p[3] = static_cast<unsigned char>(b.m_uil);
    p[4] = static_cast<unsigned char>(b.m_uir >> 24);
    p[5] = static_cast<unsigned char>(b.m_uir >> 16);
    p[6] = static_cast<unsigned char>(b.m_uir >> 8);
    p[7] = static_cast<unsigned char>(b.m_uir);
}

CBlowFish::SBlock Xor(const CBlowFish::SBlock &a, const CBlowFish::SBlock &b)
{
    return CBlowFish::SBlock(a.m_uil ^ b.m_uil, a.m_uir ^ b.m_uir);
}

} // namespace

CBlowFish::CBlowFish(const unsigned char *key, unsigned long keySize, const SBlock &chain)
    : m_oChain0(chain), m_oChain(chain)
{
    std::memcpy(m_auiP, scm_auiInitP, sizeof m_auiP);
    std::memcpy(m_auiS, scm_auiInitS, sizeof m_auiS);

    if (keySize > kMaxKeyBytes)
        keySize = kMaxKeyBytes;
    if (key && keySize > 0) {
        // The key repeats until all 18 words are mixed: with 8 bytes, word 0 takes bytes 0-3, word
        // 1 bytes 4-7 and word 2 bytes 0-3 again.
        unsigned long pos = 0;
        for (std::uint32_t &p : m_auiP) {
            std::uint32_t word = 0;
            for (int i = 0; i < 4; ++i) {
                word = (word << 8) | key[pos];
                pos = (pos + 1) % keySize;
            }
            p ^= word;
        }
    }

    // One block runs through both loops: each result fills two entries and is the next input,
    // encrypted with the entries replaced so far. The order is therefore part of the cipher; it
    // takes 9 + 512 encryptions.
    SBlock block(0, 0);
    for (int i = 0; i < 18; i += 2) {
        Encrypt(block);
        m_auiP[i] = block.m_uil;
        m_auiP[i + 1] = block.m_uir;
    }
    for (auto &box : m_auiS) {
        for (int i = 0; i < 256; i += 2) {
            Encrypt(block);
            box[i] = block.m_uil;
            box[i + 1] = block.m_uir;
        }
    }
}

std::uint32_t CBlowFish::F(std::uint32_t x) const
{
    return ((m_auiS[0][x >> 24] + m_auiS[1][(x >> 16) & 0xFF]) ^ m_auiS[2][(x >> 8) & 0xFF])
        + m_auiS[3][x & 0xFF];
}

void CBlowFish::Encrypt(SBlock &block) const
{
    std::uint32_t l = block.m_uil ^ m_auiP[0];
    std::uint32_t r = block.m_uir;
    // Two rounds a pass, with l and r changing roles instead of being swapped. The pass at 15 does
    // one round only; the sixteenth is in the assignment to m_uir below.
    for (int round = 1; round <= 15; round += 2) {
        r ^= m_auiP[round] ^ F(l);
        if (round + 1 <= 15)
            l ^= m_auiP[round + 1] ^ F(r);
    }
    block.m_uil = r ^ m_auiP[17];
    block.m_uir = l ^ m_auiP[16] ^ F(r);
}

void CBlowFish::Decrypt(SBlock &block) const
{
    std::uint32_t l = block.m_uil ^ m_auiP[17];
    std::uint32_t r = block.m_uir;
    // The rounds of Encrypt with the P entries in reverse: 17 first, then 16 down to 2, then 1 and
    // 0.
    for (int round = 16; round >= 2; round -= 2) {
        r ^= m_auiP[round] ^ F(l);
        if (round - 1 >= 2)
            l ^= m_auiP[round - 1] ^ F(r);
    }
    block.m_uil = r ^ m_auiP[0];
    block.m_uir = l ^ m_auiP[1] ^ F(r);
}

void CBlowFish::Encrypt(const unsigned char *in, unsigned char *out, unsigned long length, int mode) const
{
    // Nothing is padded and the caller gets no sign of a refusal: 12 bytes leave out as it was.
    if (length == 0 || length % 8 != 0 || !in || !out)
        return;
    SBlock chain = m_oChain;
    for (unsigned long off = 0; off < length; off += 8) {
        SBlock work = LoadBlock(in + off);
        if (mode == CBC) {
            work = Xor(work, chain);
            Encrypt(work);
            chain = work;
        } else if (mode == CFB) {
            // The chain block is encrypted, not the text; the resulting cipher text is the next
            // chain block.
            SBlock stream = chain;
            Encrypt(stream);
            work = Xor(work, stream);
            chain = work;
        } else {
            Encrypt(work);
        }
        StoreBlock(work, out + off);
    }
}

void CBlowFish::Decrypt(const unsigned char *in, unsigned char *out, unsigned long length, int mode) const
{
    if (length == 0 || length % 8 != 0 || !in || !out)
        return;
    SBlock chain = m_oChain;
    for (unsigned long off = 0; off < length; off += 8) {
        // Kept beside work, which Decrypt changes in place: the next chain block is the cipher
        // text as read.
        const SBlock cipher = LoadBlock(in + off);
        SBlock work = cipher;
        if (mode == CBC) {
            Decrypt(work);
            work = Xor(work, chain);
            chain = cipher;
        } else if (mode == CFB) {
            // CFB needs Encrypt here too, to get the same stream that was XORed in.
            SBlock stream = chain;
            Encrypt(stream);
            work = Xor(cipher, stream);
            chain = cipher;
        } else {
            Decrypt(work);
        }
        StoreBlock(work, out + off);
    }
}

void CBlowFish::Encrypt(unsigned char *data, unsigned long length, int mode) const
{
    // One buffer can serve as both because each block is loaded whole before its place is written.
    Encrypt(data, data, length, mode);
}

void CBlowFish::Decrypt(unsigned char *data, unsigned long length, int mode) const
{
    Decrypt(data, data, length, mode);
}
