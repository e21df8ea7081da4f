#pragma once
// The devices the TV-wall tests place on the wall, and drops from a device
// tree of this process.

#include "DataCenter.h"
#include "FixedText.h"
#include "tvwall/GridPanelItem.h"
#include "LogicMsg.h"
#include "StoredDevice.h"

#include <QAbstractItemView>
#include <QDir>
#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace tvwall_test {

constexpr int64_t kDec1 = 20;    // online decoder "dec1"
constexpr int64_t kDec2 = 21;    // offline decoder without a name
constexpr int64_t kCamera = 10;  // an encoder

inline void StoreWallDevices()
{
    wdtest::StoreGroup(1, 1, "top");
    const struct
    {
        int64_t id;
        const char *name;
        const char *address;
        int type;
    } devices[] = {
        {kCamera, "dvr1", "127.0.0.1", 1},
        {kDec1, "dec1", "127.0.0.2", 4},
        {kDec2, "", "10.1.1.9", 4},
    };
    for (const auto &d : devices) {
        ASSERT_TRUE(wdtest::StoredDevice(d.id)
                        .Group(1)
                        .Name(d.name)
                        .Address(d.address)
                        .Port(6036)
                        .Type(d.type)
                        .Channels(d.type == 4 ? 0 : 4)
                        .Store());
    }
    CDataCenter::Instance()->SetDevStatus(kDec1, DEV_STATUS_ONLINE);
    CDataCenter::Instance()->SetDisplaySplit(kDec1, 1);
    CDataCenter::Instance()->SetDisplaySplit(kDec2, 4); // not online: reads 0
}

struct DropOutcome
{
    bool entered = false;
    bool dropped = false;
};

// Drops a row of the view's model on the monitor as a drag that the view
// started would: the offscreen platform runs no drag session, so a drop
// event there carries no source, and the monitor's drop handling is called
// with the view as the source.
inline DropOutcome DropFromView(QAbstractItemView *view, const QModelIndex &row, CGridPanelItem *target)
{
    DropOutcome outcome;
    std::unique_ptr<QMimeData> data(view->model()->mimeData({row}));
    outcome.entered = target->canTakeDrag(data.get(), view);
    outcome.dropped = target->takeDrop(data.get(), view);
    return outcome;
}

// The administrator, with the decoder-control right, as the logged-in
// operator (a folder of the test tree).
inline void LogInWallOperator()
{
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_TRUE(store->SetUser(QStringLiteral("admin")));
    ASSERT_TRUE(QDir().mkpath(store->m_userDir));
    store->Accounts().Info().UserPower = 1 << RIGHT_DECODE_CTRL;
}

} // namespace tvwall_test
