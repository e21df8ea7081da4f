#include "StoredSecret.h"

#include "PasswordCodec.h"

#include <QByteArray>
#include <vector>

namespace {

// Older versions: the codec under the built-in key, or base64.
const QLatin1String kSecretPrefix("enc:");
// The codec under the installation's own key.
const QLatin1String kKeyedSecretPrefix("enc2:");

// The codec's text of plain under key, or an empty text when plain is not
// something the codec gives back unchanged (too long, or holding a zero byte).
QByteArray CodecTextUnder(const QByteArray &key, const QByteArray &plain)
{
    if (plain.size() > static_cast<int>(kCodecMaxPlainBytes) || plain.contains('\0'))
        return QByteArray();
    std::vector<char> hex(2 * (kCodecMaxPlainBytes + 1) + 1, 0);
    if (EncryptStringWithKey(key, plain.constData(), hex.data(), hex.size()) != 1)
        return QByteArray();
    return QByteArray(hex.data());
}

// The plain text of a codec text, when text is exactly what the codec makes of
// it under key: a text that merely decrypts (a value of another encoding made
// only of hex digits, or one made under another key) is not taken.
bool FromCodecTextUnder(const QByteArray &key, const QByteArray &text, QByteArray *plain)
{
    std::vector<char> clear(kCodecMaxPlainBytes + 1, 0);
    if (text.isEmpty() || DecryptStringWithKey(key, text.constData(), clear.data(), clear.size()) != 1)
        return false;
    const QByteArray decoded(clear.data());
    if (CodecTextUnder(key, decoded) != text)
        return false;
    *plain = decoded;
    return true;
}

// Under a wrong key about one one-block text in 256 still comes back as the
// same text; a password is also valid UTF-8 without control characters,
// which such a text rarely is.
bool LooksLikePassword(const QByteArray &plain)
{
    for (char c : plain)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return QString::fromUtf8(plain).toUtf8() == plain;
}

// Whether text has the shape of a codec text: upper-case hex digits, whole
// 8-byte blocks.
bool CodecShaped(const QByteArray &text)
{
    if (text.isEmpty() || text.size() % 16 != 0)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The password of a stored text; read is false when the text is a codec text
// that decrypts under no key this installation has (it is then returned as
// it stands).
QString DecodeStored(const QString &stored, bool *read)
{
    *read = true;
    QByteArray plain;
    if (stored.startsWith(kKeyedSecretPrefix)) {
        const QByteArray body = stored.mid(kKeyedSecretPrefix.size()).toLatin1();
        const QByteArray key = ExistingPasswordCodecKey();
        if (key != BuiltInCodecKey() && FromCodecTextUnder(key, body, &plain))
            return QString::fromUtf8(plain);
        *read = !CodecShaped(body);
        return stored;
    }
    if (!stored.startsWith(kSecretPrefix))
        return stored;
    const QByteArray body = stored.mid(kSecretPrefix.size()).toLatin1();
    // Written by older versions under the built-in key, or under a key an
    // administrator set in the global settings.
    for (const QByteArray &key : {BuiltInCodecKey(), ExistingPasswordCodecKey()})
        if (FromCodecTextUnder(key, body, &plain) && LooksLikePassword(plain))
            return QString::fromUtf8(plain);
    // A codec text that does not decrypt (made under another key) stays as
    // it is rather than being read as base64.
    if (CodecShaped(body)) {
        *read = false;
        return stored;
    }
    // Written before the codec was used here: base64.
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // Neither: a plain password that happens to start with the prefix.
    if (!decoded)
        return stored;
    return QString::fromUtf8(*decoded);
}

} // namespace

QString EncodeStoredSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray utf8 = plain.toUtf8();
    const QByteArray key = PasswordCodecKey();
    const QByteArray codec = CodecTextUnder(key, utf8);
    // What the codec cannot carry keeps the earlier form, base64 after the
    // prefix, which still reads back.
    if (codec.isEmpty())
        return kSecretPrefix + QString::fromLatin1(utf8.toBase64());
    // Without a key of its own the installation writes what older versions did.
    const QLatin1String prefix = key == BuiltInCodecKey() ? kSecretPrefix : kKeyedSecretPrefix;
    return prefix + QString::fromLatin1(codec);
}

QString DecodeStoredSecret(const QString &stored)
{
    bool read = false;
    return DecodeStored(stored, &read);
}

bool IsStoredSecretInCodecForm(const QString &stored)
{
    // Asked before a rewrite, which makes the key when there is none yet.
    const QLatin1String prefix = PasswordCodecKey() == BuiltInCodecKey() ? kSecretPrefix : kKeyedSecretPrefix;
    return stored.startsWith(prefix) && CodecShaped(stored.mid(prefix.size()).toLatin1());
}

QString RewrittenStoredSecret(const QString &stored)
{
    if (stored.isEmpty() || IsStoredSecretInCodecForm(stored))
        return stored;
    bool read = false;
    const QString plain = DecodeStored(stored, &read);
    return read ? EncodeStoredSecret(plain) : stored;
}
