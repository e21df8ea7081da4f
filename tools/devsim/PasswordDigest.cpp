/*
 * Derives a login digest text from a password by folding its MD5 hash.
 */
#include "PasswordDigest.h"

#include <QCryptographicHash>

namespace devsim {

std::string PasswordDigest(const std::string &password)
{
    const QByteArray md5 = QCryptographicHash::hash(
        QByteArray(password.data(), int(password.size())), QCryptographicHash::Md5);
    static const char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out(8, '0');
    for (int i = 0; i < 8; ++i) {
        // Two bytes sum to at most 510; 200 and 100 give 300 % 62 = 52, the letter q.
        unsigned sum = uint8_t(md5[2 * i]) + uint8_t(md5[2 * i + 1]);
        out[size_t(i)] = kAlphabet[sum % 62];
    }
    return out;
}

}  // namespace devsim
