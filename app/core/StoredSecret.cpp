#include "StoredSecret.h"

#include <QByteArray>

namespace {

const QLatin1String kPrefix("enc:");

} // namespace

QString EncodeStoredSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    return kPrefix + QString::fromLatin1(plain.toUtf8().toBase64());
}

QString DecodeStoredSecret(const QString &stored)
{
    if (!stored.startsWith(kPrefix))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Not our encoding after all: a plain password that happens to start
    // with the prefix.
    if (!decoded)
        return stored;
    return QString::fromUtf8(*decoded);
}
