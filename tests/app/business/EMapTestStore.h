#pragma once

// What the e-map tests put in the store: the group "site" and recorders of
// four channels and two alarm inputs on addresses of their own.
#include "EventWait.h"
#include "OperatorPicture.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace emaptest {

constexpr int kGate = 7;     // "Gate"
constexpr int kNameless = 8; // no name: shown by its address, 10.0.0.8
constexpr int kYard = 9;     // "Yard"

inline void StoreSite()
{
    wdtest::StoreGroup(1, 1, "site");
}

inline bool StoreMapDevice(int id, const char *name, int group = 1)
{
    return wdtest::StoredDevice(id).Group(group).Name(name).OnTestNet().Type(1).Channels(4).AlarmInputs(2).Store();
}

// The devices of these ids, by the names above.
inline bool StoreMapDevices(std::initializer_list<int> ids)
{
    for (int id : ids)
        if (!StoreMapDevice(id, id == kGate ? "Gate" : id == kYard ? "Yard" : ""))
            return false;
    return true;
}

// Runs the events until every map picture asked for has been read, off the
// window's thread, and handed to its map.
inline bool PicturesRead()
{
    if (!wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 120000))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// The test language's text of a key.
inline QString T(const char *key)
{
    return ui::TestText(QString::fromUtf8(key));
}

// What the operator is told of a map picture at path that is missing or no
// picture.
inline QString NoPictureText(const QString &path)
{
    return T("Tip.The map picture %1 could not be read: there is no such file, or it is not a picture. The map is "
             "kept but not shown; put the picture there to show it.")
        .arg(QDir::toNativeSeparators(path));
}

// The texts of the message boxes shown since the seams' list was emptied.
inline QStringList BoxTexts()
{
    QStringList texts;
    for (const auto &box : ui::Seams().boxes)
        texts << box.text;
    return texts;
}

} // namespace emaptest
