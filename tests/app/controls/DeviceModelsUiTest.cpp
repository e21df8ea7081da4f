// The three device tree models over a real store: the tree each builds, the
// slots that keep it following the store, and the drag data of its rows as
// the shared drag reader gives it back.

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceEvents.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "MyDeviceFilterModel.h"
#include "MyDeviceListModeModel.h"
#include "MyDeviceListModel.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QMimeData>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace device_models_test {

using wdtest::StoreGroup;

// A fatal gtest assertion returns only from the function it stands in, so a failed store marks the
// test as failed while the caller carries on with its next step.
void StoreDevice(int64_t id, int64_t group, const char *name, int devType, int channels, int alarmInputs = 0)
{
    ASSERT_TRUE(wdtest::StoreTestDevice(id, group, name, devType, channels, alarmInputs));
}

// Edits the stored record and expects the store to answer 0. The cases then call a slot or emit a
// signal, which is the model's cue to read the new values.
void ChangeDevice(int64_t id, const std::function<void(DeviceInfoFields &)> &change)
{
    ASSERT_EQ(CDataCenter::Instance()->UpdateDevFields(id, change), 0);
}

// Marks the device as shown by the live view's tree, which a channel-name
// refresh waits for.
void ShowInLiveTree(int64_t id)
{
    ChangeDevice(id, [](DeviceInfoFields &f) { f.treeItemToken.Store(TreeItemToken::New()); });
}

void StoreChannelNames(int64_t id, std::initializer_list<const char *> names)
{
    // Zeroed first, so the entries past the given names stay empty. With "north" and "south" for a
    // device of four channels, the third and fourth rows fall back to their default texts.
    RQ_CHANNELNAME_CFG table{};
    int i = 0;
    for (const char *name : names) {
        // Channel numbers count from 0 but the default texts from 1: entry 0 names the row that
        // otherwise reads ch1.
        table.entries[i].channel = i;
        FixedText::Copy(table.entries[i].name, name);
        ++i;
    }
    CDataCenter::Instance()->SetDevChannelName(id, table);
}

// Removes the record before the model is told. The deletion slot and signal therefore carry the
// group id too, as the store can no longer supply it.
void Forget(int64_t id)
{
    ASSERT_TRUE(CDataCenter::Instance()->Devices().Remove(id));
}

// top(1) ── site(2) ── gate(3)          (no device)
//       ├─ hall(4): cam 10 (type 1, 4 channels, 1 alarm input),
//       │           11 (decoder, no name, 1 channel)
//       └─ yard(5): box 13 (type 2, 1 channel)
// Device 12 lies in a group the store does not hold.
void StoreFixture()
{
    // The top group is stored as its own parent; the other groups lead up to it through their
    // parent ids.
    StoreGroup(1, 1, "top");
    StoreGroup(2, 1, "site");
    StoreGroup(3, 2, "gate");
    StoreGroup(4, 1, "hall");
    StoreGroup(5, 1, "yard");
    StoreDevice(10, 4, "cam", 1, 4, 1);
    StoreDevice(11, 4, "", 4, 1);
    StoreDevice(12, 99, "lost", 1, 1);
    StoreDevice(13, 5, "box", 2, 1);
}

// The tree as text: "name[child,child]", with the translated defaults
// shortened to ch (Channel) and al (AlarmChannel).
QString Dump(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        QString text = index.data().toString();
        // The longer text is replaced first. Where one text contains the other, as these two keys
        // do, the reverse order would turn "AlarmChannel1" into "Alarmch1" and the al rows would
        // not be recognised.
        text.replace(ui::TestText(QStringLiteral("AlarmChannel")), QStringLiteral("al"))
            .replace(ui::TestText(QStringLiteral("Channel")), QStringLiteral("ch"));
        // A top-level row gets its brackets even without children, so an emptied top group reads
        // "top[]" while a model without rows reads "". Deeper rows show brackets only around
        // visible children, as in "top[hall,yard]".
        if (model.rowCount(index) > 0 || !parent.isValid())
            text += QLatin1Char('[') + Dump(model, index) + QLatin1Char(']');
        rows << text;
    }
    return rows.join(QLatin1Char(','));
}

// The number in a Mode value is the ListMode the test builds. These bits differ from the filter's
// mask: ListMode 2 shows decoders, whereas bit 2 of the filter shows encoders.
enum class View { List, Mode2, Mode5, Mode15, Filter };

struct SlotCase
{
    const char *name;
    View view;
    // Runs on the built model (the list-mode model for the Mode views, the
    // filter's source for Filter).
    std::function<void(CDeviceTreeModel &)> act;
    // The Dump text of the tree after act has run.
    const char *expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SlotCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SlotCase &c, std::ostream *os)
{
    *os << c.name;
}

// Groups 2 and 3 are absent because a group gets a row only once a device lies in or below it;
// device 12 is absent because group 99 is not stored.
const char *const kFullTree = "top[hall[cam[ch1,ch2,ch3,ch4],10.0.0.11[ch1]],yard[box[ch1]]]";

const SlotCase kSlotCases[] = {
    {"BuiltByAscendingIdWithoutTheDeviceOfAnUnknownGroup", View::List, [](CDeviceTreeModel &) {}, kFullTree},
    {"FirstDeviceTwoGroupsDownMakesBothGroups", View::List,
     [](CDeviceTreeModel &m) {
         // Stored before the slot runs, since the slot receives only the id. Device 20 lies in
         // gate(3), whose parent is site(2), so both rows are made. They come after yard although
         // their ids are lower: a later addition is appended, not sorted in.
         StoreDevice(20, 3, "door", 1, 1);
         m.slot_AddDevice(20);
     },
     "top[hall[cam[ch1,ch2,ch3,ch4],10.0.0.11[ch1]],yard[box[ch1]],site[gate[door[ch1]]]]"},
    {"UnknownDeviceOrGroupAddsNothing", View::List,
     [](CDeviceTreeModel &m) {
         // Device 12 is stored but its group is not; 77 is neither a device nor a group. The
         // deletion names the existing group 4, which must still keep its rows.
         m.slot_AddDevice(12);
         m.slot_AddDevice(77);
         m.slot_DelDevice(77, 4);
         m.slot_DelGroup(77);
         m.slot_UpDateDevice(77);
     },
     kFullTree},
    {"LastDeviceTakesItsEmptiedAncestors", View::List,
     [](CDeviceTreeModel &m) {
         // Once door is gone gate is empty, and once gate is gone site is empty, so both rows go.
         // The climb ends at top.
         StoreDevice(20, 3, "door", 1, 1);
         m.slot_AddDevice(20);
         Forget(20);
         m.slot_DelDevice(20, 3);
     },
     kFullTree},
    {"DeviceAmongOthersLeavesAlone", View::List,
     [](CDeviceTreeModel &m) {
         Forget(10);
         m.slot_DelDevice(10, 4);
     },
     "top[hall[10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"TopGroupStaysWhenEmptied", View::List,
     [](CDeviceTreeModel &m) {
         // Devices 10 and 11 empty hall(4) and 13 empties yard(5). Both group rows go, but the top
         // row stays without children.
         for (int64_t id : {10, 11, 13}) {
             const int64_t group = id == 13 ? 5 : 4;
             Forget(id);
             m.slot_DelDevice(id, group);
         }
     },
     "top[]"},
    {"TopGroupDeletedKeepsItsRow", View::List, [](CDeviceTreeModel &m) { m.slot_DelGroup(1); }, "top[]"},
    {"SubGroupDeleted", View::List, [](CDeviceTreeModel &m) { m.slot_DelGroup(4); }, "top[yard[box[ch1]]]"},
    {"ChannelCountFourToEightRebuildsChannels", View::List,
     [](CDeviceTreeModel &m) {
         ChangeDevice(10, [](DeviceInfoFields &f) { f.channelCount = 8; });
         m.slot_UpDateDevice(10);
     },
     "top[hall[cam[ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"RenamesChangeOnlyTexts", View::List,
     [](CDeviceTreeModel &m) {
         StoreChannelNames(10, {"north"}); // read at a rebuild or refresh only
         ChangeDevice(10, [](DeviceInfoFields &f) { FixedText::Copy(f.name, "porch"); });
         m.slot_UpDateDevice(10);
         // Storing an id that exists already replaces its name; the slot then changes the row's
         // text and leaves the children in place.
         StoreGroup(4, 1, "lobby");
         m.slot_UpDateGroup(4);
     },
     "top[lobby[porch[ch1,ch2,ch3,ch4],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"ChannelNamesRefreshedAfterALogin", View::List,
     [](CDeviceTreeModel &) {
         StoreChannelNames(10, {"north", "south"});
         ShowInLiveTree(10);
         // Emitted rather than calling a slot, so the case also covers the connection the model
         // makes to this signal itself.
         emit CConfigureHandle::Instance()->sig_deviceLogined(10);
     },
     // A channel the device names not: "Channel" and its number, as at a build.
     "top[hall[cam[north,south,ch3,ch4],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"ChannelNamesOfADeviceOutsideTheLiveTreeStay", View::List,
     [](CDeviceTreeModel &) {
         StoreChannelNames(10, {"north", "south"});
         emit CConfigureHandle::Instance()->sig_RefreshChannelName(10);
     },
     kFullTree},
    {"ChannelNamesWithoutATableGetTheDefault", View::List,
     [](CDeviceTreeModel &) {
         // The device counts as shown but has no stored names, so the refresh runs and must write
         // the default texts again.
         ShowInLiveTree(10);
         emit CConfigureHandle::Instance()->sig_RefreshChannelName(10);
     },
     kFullTree},
    {"RemoveRowsAndDropsChangeNothing", View::List,
     [](CDeviceTreeModel &m) {
         const QModelIndex top = m.index(0, 0);
         // The calls answer true although no row goes: the unchanged tree afterwards is the real
         // check. The answer alone must not be read as a removal.
         EXPECT_TRUE(m.removeRows(0, 1, QModelIndex()));
         EXPECT_TRUE(m.removeRows(0, 2, top));
         EXPECT_TRUE(m.removeRow(0, m.index(0, 0, top)));
         // Nor does a drop of its own rows add any.
         std::unique_ptr<QMimeData> data(m.mimeData({m.index(0, 0, m.index(0, 0, top))}));
         EXPECT_FALSE(m.canDropMimeData(data.get(), Qt::CopyAction, 0, 0, top));
         EXPECT_FALSE(m.dropMimeData(data.get(), Qt::CopyAction, 0, 0, top));
     },
     kFullTree},
    {"Mode2DecodersWithoutChildren", View::Mode2, [](CDeviceTreeModel &) {}, "top[hall[10.0.0.11]]"},
    {"Mode5EncodersWithChannels", View::Mode5, [](CDeviceTreeModel &) {},
     "top[hall[cam[ch1,ch2,ch3,ch4]],yard[box[ch1]]]"},
    {"Mode15ChannelsThenAlarmInputs", View::Mode15, [](CDeviceTreeModel &) {},
     "top[hall[cam[ch1,ch2,ch3,ch4,al1],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"ModeChangeRebuilds", View::Mode2,
     [](CDeviceTreeModel &m) {
         // The cast holds because View::Mode2 makes the test pass a list-mode model; under
         // View::List the object would be of another type.
         auto &mode = static_cast<CMyDeviceListModeModel &>(m);
         mode.slot_changeListMode(CMyDeviceListModeModel::ListMode(15));
     },
     "top[hall[cam[ch1,ch2,ch3,ch4,al1],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"ModeModelRefreshKeepsAlarmTexts", View::Mode15,
     [](CDeviceTreeModel &m) {
         // Alarm inputs are numbered from 0 just as channels are, so a refresh that matched rows
         // by number alone would also write "north" over al1.
         StoreChannelNames(10, {"north"});
         ShowInLiveTree(10);
         m.slot_RefreshChannelName(10);
     },
     "top[hall[cam[north,ch2,ch3,ch4,al1],10.0.0.11[ch1]],yard[box[ch1]]]"},
    {"ModeModelIgnoresDevicesItsModeHides", View::Mode2,
     [](CDeviceTreeModel &m) {
         // Type 1 is an encoder, which mode 2 leaves out. The groups site and gate must not appear
         // for it either.
         StoreDevice(20, 3, "door", 1, 1);
         m.slot_AddDevice(20);
     },
     "top[hall[10.0.0.11]]"},
};

class DeviceModelSlots : public ::testing::TestWithParam<SlotCase>
{
protected:
    // The models read the store when they are built, so it has to be filled before the test body
    // asks for one.
    void SetUp() override { StoreFixture(); }
    void TearDown() override
    {
        // Both models are shared instances and would carry one case's tree into the next. The
        // filter goes first because the list model is its source.
        CMyDeviceFilterModel::UnInstance();
        CMyDeviceListModel::UnInstance();
    }
};

TEST_P(DeviceModelSlots, TreeFollowsTheStore)
{
    const SlotCase &c = GetParam();
    std::unique_ptr<CMyDeviceListModeModel> mode;
    CDeviceTreeModel *model = CMyDeviceListModel::Instance();
    if (c.view == View::Mode2 || c.view == View::Mode5 || c.view == View::Mode15) {
        const int bits = c.view == View::Mode2 ? 2 : c.view == View::Mode5 ? 5 : 15;
        // Without a parent there is no window whose device signals the model could follow, so the
        // Mode cases drive it through its slots.
        mode = std::make_unique<CMyDeviceListModeModel>(CMyDeviceListModeModel::ListMode(bits), nullptr);
        model = mode.get();
    }
    c.act(*model);
    EXPECT_EQ(Dump(*model), QString::fromUtf8(c.expected));
}

// gtest accepts only unique names of letters, digits and underscores here, which binds the name
// given to every new case.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceModelSlots, ::testing::ValuesIn(kSlotCases),
                         [](const ::testing::TestParamInfo<SlotCase> &info) { return std::string(info.param.name); });

// Read off the cases, bit 1 keeps the groups, 2 the encoders, 4 the decoders and 8 the channels.
// With 1 | 4 the decoder shows without its channel, and yard stays although its only device is
// hidden. With 2 | 4 | 8 the top row is hidden and takes everything below it along.
TEST(DeviceFilterModel, MasksSelectTagsAndAHiddenParentHidesItsRows)
{
    StoreFixture();
    const struct
    {
        int mask;
        const char *expected;
    } cases[] = {
        {1 | 2 | 8, "top[hall[cam[ch1,ch2,ch3,ch4]],yard[box[ch1]]]"},
        {1 | 4, "top[hall[10.0.0.11],yard]"},
        {1, "top[hall,yard]"},
        {2 | 4 | 8, ""},
        {15, kFullTree},
    };
    CMyDeviceFilterModel *filter = CMyDeviceFilterModel::Instance();
    for (const auto &c : cases) {
        // One filter instance goes through all masks, so the last case also proves that rows
        // hidden before come back.
        filter->setShowMode(CMyDeviceFilterModel::ShowMode(c.mask));
        EXPECT_EQ(Dump(*filter), QString::fromUtf8(c.expected)) << "mask " << c.mask;
    }
    // No fixture cleans up for this test. The checks above are non-fatal, so these calls run after
    // a failed mask too.
    CMyDeviceFilterModel::UnInstance();
    CMyDeviceListModel::UnInstance();
}

// Stands in for the main window, whose device announcements the list-mode
// model finds up its parent chain.
class DeviceSignalSource : public QWidget, public IDeviceEventsHost
{
public:
    CDeviceEvents *DeviceEvents() override { return &events; }
    CDeviceEvents events;
};

TEST(DeviceListModeModel, FollowsTheDeviceSignalsOfTheWindowAboveItsOwner)
{
    StoreFixture();
    DeviceSignalSource main;
    // Declared after main so that it is destroyed first and leaves main's child list; in the other
    // order main would delete an object on the stack. The page owns the model in turn.
    QObject page(&main);
    auto *model = new CMyDeviceListModeModel(CMyDeviceListModeModel::ListMode(5), &page);
    StoreDevice(20, 3, "door", 1, 1);
    emit main.events.sig_AddDevice(20);
    ChangeDevice(10, [](DeviceInfoFields &f) { f.channelCount = 1; });
    emit main.events.sig_UpdateDevice(10);
    Forget(13);
    emit main.events.sig_DelDevice(13, 5);
    // Mode 5 shows encoders with channels: cam shrinks from four channels to one, door brings site
    // and gate with it, and yard goes with box, its last device.
    EXPECT_EQ(Dump(*model), QStringLiteral("top[hall[cam[ch1]],site[gate[door[ch1]]]]"));
}

} // namespace device_models_test

