#include "StoredSecret.h"

#include "PasswordCodec.h"

#include <QByteArray>
#include <vector>

namespace {

// Older versions: the codec under the built-in key, or base64.
const QLatin1String kSecretPrefix("enc:");
// The codec under the installation's own key, without a check of the key.
const QLatin1String kKeyedSecretPrefix("enc2:");
// The check of the installation's own key, then the codec under it.
const QLatin1String kCheckedSecretPrefix("enc3:");
constexpr int kKeyCheckDigits = 2 * kKeyCheckBytes;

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

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Whether text has the shape of a codec text: upper-case hex digits, whole
// 8-byte blocks.
bool CodecShaped(const QByteArray &text)
{
    if (text.isEmpty() || text.size() % 16 != 0)
        return false;
    for (char c : text)
        if (!IsUpperHex(c))
            return false;
    return true;
}

// The key check and the codec text of a checked value's body; false when the
// body has not that shape.
bool SplitChecked(const QByteArray &body, QByteArray *check, QByteArray *codec)
{
    if (body.size() <= kKeyCheckDigits)
        return false;
    *check = body.left(kKeyCheckDigits);
    *codec = body.mid(kKeyCheckDigits);
    for (char c : *check)
        if (!IsUpperHex(c))
            return false;
    return CodecShaped(*codec);
}

enum class Read {
    Plain,      // the password, or a text taken as it stands
    Unreadable, // made under a key this installation does not have: kept as it stands
    Damaged,    // made under this installation's key, and changed since: kept as it stands
};

// The password of a stored text.
QString DecodeStored(const QString &stored, Read *read)
{
    *read = Read::Plain;
    QByteArray plain;
    if (stored.startsWith(kCheckedSecretPrefix)) {
        const QByteArray body = stored.mid(kCheckedSecretPrefix.size()).toLatin1();
        QByteArray check, codec;
        if (!SplitChecked(body, &check, &codec))
            return stored;
        const QByteArray key = ExistingPasswordCodecKey();
        if (key == BuiltInCodecKey() || check != PasswordKeyCheck(key).toLatin1()) {
            *read = Read::Unreadable;
            return stored;
        }
        if (FromCodecTextUnder(key, codec, &plain))
            return QString::fromUtf8(plain);
        // The right key, and a text it does not give back: changed in the file.
        *read = Read::Damaged;
        return stored;
    }
    if (stored.startsWith(kKeyedSecretPrefix)) {
        const QByteArray body = stored.mid(kKeyedSecretPrefix.size()).toLatin1();
        const QByteArray key = ExistingPasswordCodecKey();
        if (key != BuiltInCodecKey() && FromCodecTextUnder(key, body, &plain) && LooksLikePassword(plain))
            return QString::fromUtf8(plain);
        if (CodecShaped(body))
            *read = Read::Unreadable;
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
        *read = Read::Unreadable;
        return stored;
    }
    // Written before the codec was used here: base64.
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // Neither: a plain password that happens to start with the prefix.
    if (!decoded)
        return stored;
    return QString::fromUtf8(*decoded);
}

// DecodeStored, telling of a text no key here reads.
QString DecodeStoredAndReport(const QString &stored, Read *read)
{
    const QString plain = DecodeStored(stored, read);
    if (*read == Read::Unreadable)
        ReportUnreadableStoredPasswords();
    return plain;
}

} // namespace

QString EncodeStoredSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    // A stored text no key here reads, handed back by DecodeStoredSecret, is
    // kept as it stands: never encrypted again under this installation's key.
    if (IsUnreadableStoredSecret(plain))
        return plain;
    const QByteArray utf8 = plain.toUtf8();
    const QByteArray key = PasswordCodecKey();
    const QByteArray codec = CodecTextUnder(key, utf8);
    // What the codec cannot carry keeps the earlier form, base64 after the
    // prefix, which still reads back.
    if (codec.isEmpty())
        return kSecretPrefix + QString::fromLatin1(utf8.toBase64());
    // Without a key of its own the installation writes what older versions did.
    if (key == BuiltInCodecKey())
        return kSecretPrefix + QString::fromLatin1(codec);
    return kCheckedSecretPrefix + PasswordKeyCheck(key) + QString::fromLatin1(codec);
}

QString DecodeStoredSecret(const QString &stored, bool *unreadable)
{
    Read read;
    const QString plain = DecodeStoredAndReport(stored, &read);
    if (unreadable)
        *unreadable = read != Read::Plain;
    return plain;
}

bool IsUnreadableStoredSecret(const QString &stored)
{
    Read read;
    DecodeStored(stored, &read);
    return read != Read::Plain;
}

bool IsStoredSecretInCodecForm(const QString &stored)
{
    // Asked before a rewrite, which makes the key when there is none yet.
    const QByteArray key = PasswordCodecKey();
    if (key == BuiltInCodecKey())
        return stored.startsWith(kSecretPrefix) && CodecShaped(stored.mid(kSecretPrefix.size()).toLatin1());
    QByteArray check, codec;
    return stored.startsWith(kCheckedSecretPrefix)
        && SplitChecked(stored.mid(kCheckedSecretPrefix.size()).toLatin1(), &check, &codec)
        && check == PasswordKeyCheck(key).toLatin1();
}

QString RewrittenStoredSecret(const QString &stored)
{
    if (stored.isEmpty() || IsStoredSecretInCodecForm(stored))
        return stored;
    Read read;
    const QString plain = DecodeStoredAndReport(stored, &read);
    return read == Read::Plain ? EncodeStoredSecret(plain) : stored;
}
