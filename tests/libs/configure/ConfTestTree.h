#pragma once

// A run-time tree of the configuration library's own in a temporary folder:
// bin/ as the program's folder, skin files under Resources/. The style
// instance is rebuilt over it and forgotten again at the end.
#include "GlobalConfData.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class ConfTestTree {
public:
    ConfTestTree()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Resources/icons"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Resources/buttons"));
    }
    ~ConfTestTree()
    {
        wdconf::CGlobalConfData::UnInstance();
        wdconf::CGlobalConfData::SetBaseDirForTest(QString());
    }

    QString Path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // "Group/key" = value pairs into an INI file under the tree.
    void WriteIni(const QString &relative, const std::vector<std::pair<QString, QString>> &keys) const
    {
        QSettings file(Path(relative), QSettings::IniFormat);
        for (const auto &key : keys)
            file.setValue(key.first, key.second);
        file.sync();
    }

    void WritePicture(const QString &relative, const QColor &colour) const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(Path(relative));
    }

    // Builds the style instance over the tree as written so far.
    wdconf::CGlobalConfData *Skin() const
    {
        wdconf::CGlobalConfData::UnInstance();
        wdconf::CGlobalConfData::SetBaseDirForTest(Path(QStringLiteral("bin")));
        return wdconf::CGlobalConfData::Instance();
    }

private:
    QTemporaryDir m_dir;
};
