#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The run-time tree of one skin fuzz input: bin/ beside Resources/, with the
// input as Resources/OEMStyle.conf and Resources/buttons/PicSetting.Conf.
// A fresh tree for each input, as QSettings keeps files it has read by name.
class SkinFuzzTree {
public:
    SkinFuzzTree(const uint8_t *data, size_t size)
    {
        const QDir root(m_dir.path());
        m_ok = m_dir.isValid() && root.mkpath(QStringLiteral("bin")) &&
            root.mkpath(QStringLiteral("Resources/buttons")) && Write(StyleFile(), data, size) &&
            Write(root.filePath(QStringLiteral("Resources/buttons/PicSetting.Conf")), data, size);
    }

    bool isValid() const { return m_ok; }
    QString BinDir() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString StyleFile() const { return m_dir.filePath(QStringLiteral("Resources/OEMStyle.conf")); }

private:
    static bool Write(const QString &path, const uint8_t *data, size_t size)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
            file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};
