/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password texts that carry their own round count and
 * salt. Making one draws a fresh salt, derives a key and joins the fields with dollar signs;
 * checking parses those fields back, derives again with the recorded count and salt, and compares
 * the keys. Both go through the same derivation, so a change to it would stop stored hashes from
 * matching. The only shared state is the atomic round count for new hashes, which checking never
 * reads.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>

namespace {

const QLatin1String kHashPrefix("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kDerivedKeyBytes = 32;
// Bounds a count read from a file, so an edited file cannot stall a login.
constexpr qint64 kMaxIterations = 10000000;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Fills out only after every check has passed, so a refused text leaves it untouched.
bool Parse(const QString &stored, ParsedHash *out)
{
    if (!stored.startsWith(kHashPrefix))
        return false;
    // The prefix holds dollar signs itself, so it is cut off before splitting. Empty fields are
    // kept: "1$$x" still gives three parts and is refused below for its empty salt.
    const QStringList parts = stored.mid(kHashPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const qint64 iterations = parts[0].toLongLong(&ok);
    // toLongLong would read "+310000" as 310000, so the sign is refused separately.
    if (!ok || iterations < 1 || iterations > kMaxIterations || parts[0].startsWith(QLatin1Char('+')))
        return false;
    // Without the abort option the decoder would skip illegal characters and accept an altered
    // text.
    const auto options = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), options);
    const auto key = QByteArray::fromBase64Encoding(parts[2].toLatin1(), options);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kDerivedKeyBytes)
        return false;
    out->iterations = static_cast<int>(iterations);
    out->salt = salt.decoded;
    out->key = key.decoded;
    return true;
}

// libcrypto's PBKDF2 takes about a quarter of the CPU of a generic HMAC loop
// for the same bytes; a failure (out of memory) yields no key, which matches
// nothing.
QByteArray Derive(const QString &plain, const QByteArray &salt, int iterations)
{
    const QByteArray secret = plain.toUtf8();
    QByteArray key(kDerivedKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kDerivedKeyBytes,
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return QByteArray();
    return key;
}

} // namespace

bool SameSecretBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length with no early exit; only unequal sizes return
    // sooner.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool IsPasswordHash(const QString &stored)
{
    ParsedHash parsed;
    return Parse(stored, &parsed);
}

// Relaxed order is enough, as no other data is published through this number.
static std::atomic<int> g_newPasswordHashRounds{kPasswordHashIterations};

QString HashPassword(const QString &plain)
{
    return HashPassword(plain, g_newPasswordHashRounds.load(std::memory_order_relaxed));
}

void SetNewPasswordHashRounds(int rounds)
{
    g_newPasswordHashRounds.store(rounds, std::memory_order_relaxed);
}

QString HashPassword(const QString &plain, int iterations)
{
    // Keeps the count within what Parse accepts: 0 becomes 1, and 20,000,000 becomes 10,000,000.
    iterations = static_cast<int>(std::clamp<qint64>(iterations, 1, kMaxIterations));
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    const auto encoding = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
    return kHashPrefix + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64(encoding)) + QLatin1Char('$')
        + QString::fromLatin1(Derive(plain, salt, iterations).toBase64(encoding));
}

bool CheckPasswordHash(const QString &plain, const QString &stored)
{
    ParsedHash parsed;
    if (!Parse(stored, &parsed))
        return false;
    // A failed derivation gives 0 bytes against the 32 that Parse requires, so it compares as
    // unequal.
    return SameSecretBytes(Derive(plain, parsed.salt, parsed.iterations), parsed.key);
}
