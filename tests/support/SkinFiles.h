#pragma once

#include "GlobalAppData.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QString>
#include <utility>
#include <vector>

// Skin files for tests, written as the skin generator writes them (QSettings),
// and the application state re-read around a test.

// The names of the device-tree icons in group MainWnd of IconSetting.Conf.
inline const char *const kDevTreeIconNames[] = {
    "Area",         "DVRConnected", "DVRDisConnected", "CameraConnected", "CamearDisconnected",
    "CameraRecord", "IPC_norm",     "IPCDiscon",       "IPC_open",        "IPC_record",
    "alarm_norm",   "alarm_open",   "alarm",
};

// Writes "Group/key" = value pairs into an INI file, making its folder.
inline bool WriteSkinFile(const QString &path, const std::vector<std::pair<QString, QString>> &keys)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    for (const auto &key : keys)
        settings.setValue(key.first, key.second);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

inline bool WriteSkinPicture(const QString &path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

// The application state is built afresh when the scope begins (so it reads
// the skin of the tree set up before) and again for whoever comes after.
class ScopedAppData {
public:
    ScopedAppData() { CGlobalAppData::UnInstance(); }
    ~ScopedAppData() { CGlobalAppData::UnInstance(); }
    ScopedAppData(const ScopedAppData &) = delete;
    ScopedAppData &operator=(const ScopedAppData &) = delete;
    CGlobalAppData *operator->() const { return CGlobalAppData::Instance(); }
};
