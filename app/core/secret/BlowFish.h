#pragma once

#include <cstdint>

// The Blowfish block cipher (64-bit blocks, 16 rounds) with the standard
// initial tables. Blocks are read big-endian: bytes b0..b3 form the left half,
// b4..b7 the right half, the byte order of the published test vectors.
// The object holds only its key schedule and chain blocks; it is cheap to
// build on the stack and safe to use from one thread at a time.
class CBlowFish
{
public:
    struct SBlock
    {
        SBlock(std::uint32_t l = 0, std::uint32_t r = 0) : m_uil(l), m_uir(r) {}
        std::uint32_t m_uil;
        std::uint32_t m_uir;
    };

    enum { ECB = 0, CBC = 1, CFB = 2 };

    // Runs the key schedule over the first keySize bytes of key (at most 56 are
    // used) and sets both chain blocks to chain. An empty key leaves the
    // initial P-array unkeyed.
    CBlowFish(const unsigned char *key, unsigned long keySize, const SBlock &chain = SBlock());

    // One block in place.
    void Encrypt(SBlock &block) const;
    void Decrypt(SBlock &block) const;

    // length bytes from in to out (or in place). length must be a non-zero
    // multiple of 8, otherwise nothing is written. mode CBC or CFB (64-bit
    // feedback) start from the chain block every call; any other mode is ECB.
    void Encrypt(const unsigned char *in, unsigned char *out, unsigned long length, int mode = ECB) const;
    void Decrypt(const unsigned char *in, unsigned char *out, unsigned long length, int mode = ECB) const;
    void Encrypt(unsigned char *data, unsigned long length, int mode = ECB) const;
    void Decrypt(unsigned char *data, unsigned long length, int mode = ECB) const;

    static const std::uint32_t scm_auiInitP[18];
    static const std::uint32_t scm_auiInitS[4][256];

    SBlock m_oChain0;
    SBlock m_oChain;
    std::uint32_t m_auiP[18];
    std::uint32_t m_auiS[4][256];

private:
    std::uint32_t F(std::uint32_t x) const;
};
