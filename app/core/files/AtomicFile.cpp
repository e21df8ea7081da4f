#include "AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <tinyxml2.h>

namespace AtomicFile {

bool Write(const QString &path, const QByteArray &data, bool privateFile, QString *error)
{
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk) shows in write()'s result
    // rather than being lost in the buffer flush inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool SaveXml(const tinyxml2::XMLDocument &doc, const QString &path, bool privateFile, QString *error)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating NUL.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return Write(path, QByteArray(printer.CStr(), size), privateFile, error);
}

QString SetAside(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QString();
    const QString base = path + QStringLiteral(".broken-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace AtomicFile
