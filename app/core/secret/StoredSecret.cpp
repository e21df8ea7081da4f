#include "StoredSecret.h"

#include "PasswordCodec.h"

#include <QByteArray>
#include <vector>

namespace {

const QLatin1String kSecretPrefix("enc:");

// The codec's text of plain, or an empty text when plain is not something the
// codec gives back unchanged (too long, or holding a zero byte).
QByteArray CodecText(const QByteArray &plain)
{
    if (plain.size() > static_cast<int>(kCodecMaxPlainBytes) || plain.contains('\0'))
        return QByteArray();
    std::vector<char> hex(2 * (kCodecMaxPlainBytes + 1) + 1, 0);
    if (EncryptStringEX(plain.constData(), hex.data(), hex.size()) != 1)
        return QByteArray();
    return QByteArray(hex.data());
}

// The plain text of a codec text, when text is exactly what the codec makes of
// it: a text that merely decrypts (a value of another encoding made only of
// hex digits) is not taken.
bool FromCodecText(const QByteArray &text, QByteArray *plain)
{
    std::vector<char> clear(kCodecMaxPlainBytes + 1, 0);
    if (text.isEmpty() || DecryptStringEX(text.constData(), clear.data(), clear.size()) != 1)
        return false;
    const QByteArray decoded(clear.data());
    if (CodecText(decoded) != text)
        return false;
    *plain = decoded;
    return true;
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

} // namespace

QString EncodeStoredSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray utf8 = plain.toUtf8();
    const QByteArray codec = CodecText(utf8);
    // What the codec cannot carry keeps the earlier form, base64 after the
    // prefix, which still reads back.
    if (codec.isEmpty())
        return kSecretPrefix + QString::fromLatin1(utf8.toBase64());
    return kSecretPrefix + QString::fromLatin1(codec);
}

QString DecodeStoredSecret(const QString &stored)
{
    if (!stored.startsWith(kSecretPrefix))
        return stored;
    const QByteArray body = stored.mid(kSecretPrefix.size()).toLatin1();
    QByteArray plain;
    if (FromCodecText(body, &plain))
        return QString::fromUtf8(plain);
    // A codec text that does not decrypt (made under another key) stays as
    // it is rather than being read as base64.
    if (CodecShaped(body))
        return stored;
    // Written before the codec was used here: base64.
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // Neither: a plain password that happens to start with the prefix.
    if (!decoded)
        return stored;
    return QString::fromUtf8(*decoded);
}

bool IsStoredSecretInCodecForm(const QString &stored)
{
    return stored.startsWith(kSecretPrefix) && CodecShaped(stored.mid(kSecretPrefix.size()).toLatin1());
}
