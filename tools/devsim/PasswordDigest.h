#pragma once
#include <string>

namespace devsim {

// The 8-character text a client sends in place of a password: each pair of
// MD5 bytes, summed and reduced modulo 62, picks one of 0-9, A-Z, a-z.
std::string PasswordDigest(const std::string &password);

}  // namespace devsim
