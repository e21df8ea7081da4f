#pragma once

#include <cstdint>

// ITU-T G.711 encoders of 16-bit linear samples.
unsigned char linear2alaw(int16_t sample);
unsigned char linear2ulaw(int16_t sample);

// Encode length / 2 little-endian 16-bit samples of input into as many bytes
// of output; count := length / 2. Return 1.
int g711a_Encode(const unsigned char *input, unsigned char *output, unsigned long length, unsigned long *count);
int g711u_Encode(const unsigned char *input, unsigned char *output, unsigned long length, unsigned long *count);
