#pragma once
// MD5 (RFC 1321) and the 8-character password digest that devices expect in
// place of a password.

#include <cstdint>

struct MD5_CTX {
    uint32_t state[4];
    uint32_t count[2]; // bit count, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5_CTX *context);
void MD5Update(MD5_CTX *context, const unsigned char *input, unsigned int length);
// Writes the 16-byte digest and wipes the context.
void MD5Final(unsigned char digest[16], MD5_CTX *context);
void md5_calc(unsigned char *digest, const unsigned char *input, unsigned int length);

// Writes the 8-character digest of a NUL-terminated password into out[0..7]
// (no terminator).
void MD5Encrypt(const signed char *password, unsigned char *out);
