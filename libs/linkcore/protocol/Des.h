#pragma once
// DES in ECB mode; with a key longer than 8 bytes, two-key triple DES
// (encrypt, decrypt, encrypt).

// output, input, input length, key, key length (at most 16 bytes are used).
// The input is taken in 8-byte blocks, the last one zero-padded; output must
// hold the length rounded up to a multiple of 8. 1, or 0 for a null pointer or
// a length of 0 or less. Reentrant.
int DesEncrypt(char *output, const char *input, long length, const char *key, int keyLength);
int DesDecrypt(char *output, const char *input, long length, const char *key, int keyLength);
