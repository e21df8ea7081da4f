#include "UserPassword.h"

#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <vector>

namespace {

const QLatin1String kTokenPrefix("$token$");
const QLatin1String kTokenHashPrefix("$sha256$");
constexpr int kTokenBytes = 32;

} // namespace

bool IsUserPasswordLengthOk(const QString &plain)
{
    return plain.toUtf8().size() <= kMaxUserPasswordBytes;
}

QString MakeStoredPassword(const QString &plain)
{
    return HashPassword(plain);
}

StoredPasswordMatch MatchStoredPassword(const QString &stored, const QString &plain)
{
    if (!IsUserPasswordLengthOk(plain))
        return StoredPasswordMatch::No;
    if (IsPasswordHash(stored))
        return CheckPasswordHash(plain, stored) ? StoredPasswordMatch::Hash : StoredPasswordMatch::No;

    // A refused text matches nothing, not even the empty password.
    const QByteArray hex = stored.toLatin1();
    const QByteArray typed = plain.toUtf8();
    // A typed password with a zero byte cannot match a zero-terminated text.
    if (typed.contains('\0'))
        return StoredPasswordMatch::No;
    // Older versions wrote the text under the built-in key, or under a key
    // set in the global settings.
    bool matched = false;
    for (const QByteArray &key : {BuiltInCodecKey(), ExistingPasswordCodecKey()}) {
        std::vector<char> clear(kCodecMaxPlainBytes + 1, 0);
        if (DecryptStringWithKey(key, hex.constData(), clear.data(), clear.size()) != 1)
            return StoredPasswordMatch::No;
        matched = SameSecretBytes(QByteArray(clear.data()), typed) || matched;
    }
    return matched ? StoredPasswordMatch::Legacy : StoredPasswordMatch::No;
}

QString NewRememberedLoginToken()
{
    QByteArray bytes(kTokenBytes, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return kTokenPrefix
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool IsRememberedLoginToken(const QString &text)
{
    return text.startsWith(kTokenPrefix) && text.size() > kTokenPrefix.size();
}

QString RememberedLoginTokenHash(const QString &token)
{
    // The token is random and long: a plain hash of it cannot be searched.
    return kTokenHashPrefix
        + QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool SameSecret(const QString &a, const QString &b)
{
    return SameSecretBytes(a.toUtf8(), b.toUtf8());
}
