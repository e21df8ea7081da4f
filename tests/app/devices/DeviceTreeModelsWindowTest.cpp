// The shared device tree as the main window makes and feeds it: its device
// and group services reach the tree, the configuration handle's login signal
// refreshes channel names, and the window's close takes the tree down.

#include "AppTree.h"
#include "ConfigureHandle.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "MyDeviceListModel.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace apptest;

namespace device_tree_window_test {

CLanguageManage *TreeTestLanguage()
{
    return CLanguageManage::Instance();
}

// The texts under a row, one level down.
QStringList ChildTexts(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(parent); ++r)
        texts << model.index(r, 0, parent).data().toString();
    return texts;
}

TEST(DeviceTreeOfTheWindow, FollowsTheWindowsDeviceAndGroupServices)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    ORGINFO top;
    ASSERT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(top), 0);
    ASSERT_EQ(top.parentId, top.id);

    CMainWidget window(TreeTestLanguage());
    CMyDeviceListModel *tree = CMyDeviceListModel::Instance();

    ORGINFO room;
    room.parentId = top.id;
    FixedText::Copy(room.name, "room");
    ASSERT_EQ(window.AddGroupOrg(room), 0);

    _DEVICE_INFO device;
    device.groupId = room.id;
    FixedText::Copy(device.name, "porch");
    FixedText::Copy(device.address, "127.0.0.1");
    device.port = 1;
    device.channelCount = 2;
    ASSERT_EQ(window.AddDevice(device), 0);
    CDeviceRef stored(CDataCenter::Instance()->GetDevcInfobyIPPort(QStringLiteral("127.0.0.1:1")));
    ASSERT_TRUE(stored);
    const long id = static_cast<long>(stored->id);

    ASSERT_EQ(tree->rowCount(), 1);
    const QModelIndex topRow = tree->index(0, 0);
    const QModelIndex roomRow = tree->index(0, 0, topRow);
    EXPECT_EQ(roomRow.data().toString(), QStringLiteral("room"));
    ASSERT_EQ(ChildTexts(*tree, roomRow), QStringList{QStringLiteral("porch")});

    _DEVICE_INFO renamed = *stored.get();
    FixedText::Copy(renamed.name, "gate");
    ASSERT_EQ(window.ModifyDevice(renamed), 0);
    EXPECT_EQ(ChildTexts(*tree, roomRow), QStringList{QStringLiteral("gate")});

    // A login read the device's channel names (the handle emits on the message
    // thread; here on this one, which the connection runs at once).
    RQ_CHANNELNAME_CFG names{};
    FixedText::Copy(names.entries[0].name, "door");
    CDataCenter::Instance()->SetDevChannelName(static_cast<uint64_t>(id), names);
    CDeviceRef shown(CDataCenter::Instance()->GetDevcInfo(id));
    ASSERT_TRUE(shown->treeItemToken.Load()); // the live view's tree has it
    emit CConfigureHandle::Instance()->sig_deviceLogined(id);
    const QModelIndex deviceRow = tree->index(0, 0, roomRow);
    // A channel the device left without a name reads "Channel" and its number.
    EXPECT_EQ(
        ChildTexts(*tree, deviceRow),
        (QStringList{QStringLiteral("door"), ui::TestText(QStringLiteral("Channel")) + QStringLiteral("2")}));

    // The last device of the room takes the room's row along; the top stays.
    window.DelDevice(*shown.get());
    EXPECT_EQ(tree->rowCount(), 1);
    EXPECT_EQ(tree->rowCount(topRow), 0);
}

} // namespace device_tree_window_test
