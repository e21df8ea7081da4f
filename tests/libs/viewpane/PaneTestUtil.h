#pragma once

#include "GlobalIconData.h"
#include "SkinFile.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

// A run-time tree of a test's own: bin/ and the named folders beside it. The
// library looks for its skin from bin/ and reads it afresh for the tree's
// lifetime.
class PaneSkinTree {
public:
    explicit PaneSkinTree(std::initializer_list<const char *> folders = {"Resources/icons",
                                                                         "Resources/buttons"})
    {
        QDir root(m_dir.path());
        m_ok = m_dir.isValid() && root.mkpath(QStringLiteral("bin"));
        for (const char *folder : folders)
            m_ok = m_ok && root.mkpath(QString::fromUtf8(folder));
        viewpane::SetAppDir(root.filePath(QStringLiteral("bin")));
        CGlobalIconData::UnInstance();
    }
    ~PaneSkinTree()
    {
        CGlobalIconData::UnInstance();
        viewpane::SetAppDir(QString());
    }
    PaneSkinTree(const PaneSkinTree &) = delete;
    PaneSkinTree &operator=(const PaneSkinTree &) = delete;

    bool isValid() const { return m_ok; }
    // A path below the tree's root, e.g. "Resources/OEMStyle.conf".
    QString path(const QString &relative) const { return QDir::cleanPath(m_dir.filePath(relative)); }

    // Writes "Group/key" = value pairs into an INI file, as the skin
    // generator does.
    bool WriteIni(const QString &relative, const std::vector<std::pair<QString, QString>> &keys) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QSettings settings(path(relative), QSettings::IniFormat);
        for (const auto &key : keys)
            settings.setValue(key.first, key.second);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    bool WritePicture(const QString &relative, const QColor &colour, const QSize &size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return QDir().mkpath(QFileInfo(path(relative)).absolutePath()) && image.save(path(relative));
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

inline void SendEnter(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(widget, &event);
}

inline void SendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}
