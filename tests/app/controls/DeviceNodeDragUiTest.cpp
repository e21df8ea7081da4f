// What a device tree row gives a drag: its record in role 33, its plain
// values in their own roles, read back by the shared drag reader only for a
// drag that started at a widget of this process. And what each node kind
// shows: tag, icon, flags.

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "FixedText.h"
#include "MyDeviceListModeModel.h"
#include "MyDeviceListModel.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QDataStream>
#include <QMimeData>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace device_node_drag_test {

// The 34 channels of device 10 reach past the 32 entries of the channel-name table. In mode 15 its
// alarm inputs follow them, so rows 0 to 33 are channels and rows 34 and 35 are alarm inputs 1 and
// 2.
void StoreDragFixture()
{
    wdtest::StoreGroup(1, 1, "top");
    for (int64_t id : {10, 11}) {
        ASSERT_TRUE(wdtest::StoredDevice(id)
                        .Group(1)
                        .Name(id == 10 ? "cam" : "wall")
                        .Address("192.168.1.64")
                        .Port(6036)
                        .Type(id == 10 ? 1 : 4)
                        .Channels(id == 10 ? 34 : 0)
                        .AlarmInputs(2)
                        .Store());
    }
}

// The role map of every row in Qt's item-model drag data.
std::vector<QMap<int, QVariant>> DraggedRoles(const QMimeData &data)
{
    std::vector<QMap<int, QVariant>> rows;
    QByteArray bytes = data.data(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    // Qt writes row, column and role map for each dragged item one after another without a count
    // in front, so the end of the data is what ends the loop.
    while (!stream.atEnd()) {
        int row = 0, column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        rows.push_back(roles);
    }
    return rows;
}

class DeviceNodeDrag : public ::testing::Test
{
protected:
    void SetUp() override { StoreDragFixture(); }
    // Only the list model is a shared instance; the list-mode models are locals of the tests.
    void TearDown() override { CMyDeviceListModel::UnInstance(); }
};

TEST_F(DeviceNodeDrag, ChannelRowsCarryTheirValuesToAReaderInThisProcessOnly)
{
    CMyDeviceListModel *list = CMyDeviceListModel::Instance();
    CMyDeviceListModeModel mode(CMyDeviceListModeModel::ListMode(15), nullptr);
    QTreeView view; // the drag's source
    view.setModel(list);
    // A source object of this process that is not a widget, which the reader must turn down as
    // well.
    QObject notAWidget;

    const QModelIndex cam = list->index(0, 0, list->index(0, 0));
    const QModelIndex modeCam = mode.index(0, 0, mode.index(0, 0));
    // The expected values are kind, id, channel and channel type. Kind 1 is a device row, kind 2 a
    // channel or alarm input. Row 35 of the list-mode model gives channel 35 - 34 = 1, the same
    // number as the second channel; there the type, 1 for channels and 0 for alarm inputs, tells
    // them apart. The list model's channel rows carry type 0.
    const struct
    {
        const QAbstractItemModel *model;
        QModelIndex row;
        CDeviceNodeDrag::Node expected;
    } cases[] = {
        {list, list->index(1, 0, cam), {2, 10, 1, 0}},
        {&mode, mode.index(33, 0, modeCam), {2, 10, 33, 1}},
        {&mode, mode.index(35, 0, modeCam), {2, 10, 1, 0}}, // alarm input 2
        {&mode, modeCam, {1, 10, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.data().toString().toStdString());
        ASSERT_TRUE(c.row.isValid());
        // mimeData() hands over a new object that the caller must delete.
        std::unique_ptr<QMimeData> data(c.model->mimeData({c.row}));
        ASSERT_TRUE(data);

        const auto roles = DraggedRoles(*data);
        ASSERT_EQ(roles.size(), 1u);
        // The downcast holds for both models in the table, which are standard item models; a row
        // of any other kind of model must not be added here.
        const auto *item = static_cast<const QStandardItemModel *>(c.model)->itemFromIndex(c.row);
        const TREENODEINFO *record = TreeNodeOf(item);
        ASSERT_NE(record, nullptr);
        // The record travels as its address in a number, which means something only inside the
        // process that holds the tree. The plain values in the other roles are what the reader's
        // nodes are compared with below.
        EXPECT_EQ(roles[0].value(DeviceNodeRole::Record).toLongLong(),
                  static_cast<qlonglong>(reinterpret_cast<quintptr>(record)));
        // The record points back at its own item, so a receiver can get from the record to the
        // tree row.
        EXPECT_EQ(record->pItem, item);
        EXPECT_EQ(record->nType, c.expected.kind);
        EXPECT_EQ(record->lID, c.expected.id);
        EXPECT_EQ(record->lChannel, c.expected.channel);
        EXPECT_STREQ(record->szIP, "192.168.1.64");

        // The view shows the list model, yet rows of the list-mode model are read too: the source
        // has to be a widget, not the one showing the dragged model.
        const auto nodes = CDeviceNodeDrag::Read(data.get(), &view);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].kind, c.expected.kind);
        EXPECT_EQ(nodes[0].id, c.expected.id);
        EXPECT_EQ(nodes[0].channel, c.expected.channel);
        EXPECT_EQ(nodes[0].channelType, c.expected.channelType);

        // From outside this process a drag has no source object.
        EXPECT_TRUE(CDeviceNodeDrag::Read(data.get(), nullptr).empty());
        EXPECT_TRUE(CDeviceNodeDrag::Read(data.get(), &notAWidget).empty());
    }

    // A row without values ends the read; text alone is no drag of ours.
    QStandardItemModel plain;
    plain.appendRow(new QStandardItem(QStringLiteral("x")));
    std::unique_ptr<QMimeData> foreign(plain.mimeData({plain.index(0, 0)}));
    EXPECT_TRUE(CDeviceNodeDrag::Read(foreign.get(), &view).empty());
    QMimeData text;
    text.setText(QStringLiteral("2 10 1"));
    EXPECT_TRUE(CDeviceNodeDrag::Read(&text, &view).empty());

    // Damaged item-model data: a huge role count, a cut-off row.
    std::unique_ptr<QMimeData> good(list->mimeData({list->index(0, 0, cam)}));
    const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    const QByteArray bytes = good->data(format);
    // In the first block eight zero bytes stand for row and column, and the count after them
    // promises far more roles than the 64 bytes left could hold. The second block stops halfway
    // through a real row. Both must give no nodes at all, not a partial one.
    const QByteArray damaged[] = {
        QByteArray(8, '\0') + QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(64, '\xab'),
        bytes.left(bytes.size() / 2),
    };
    for (const QByteArray &data : damaged) {
        QMimeData wire;
        wire.setData(format, data);
        EXPECT_TRUE(CDeviceNodeDrag::Read(&wire, &view).empty());
    }
}

TEST_F(DeviceNodeDrag, NodeKindsShowTheirTagsIconsAndFlags)
{
    CMyDeviceListModel *list = CMyDeviceListModel::Instance();
    CMyDeviceListModeModel mode(CMyDeviceListModeModel::ListMode(15), nullptr);
    // Copy is the only action offered, because a view removes the dragged rows itself after a
    // move.
    EXPECT_EQ(list->supportedDragActions(), Qt::CopyAction);
    EXPECT_EQ(mode.supportedDragActions(), Qt::CopyAction);

    const QModelIndex top = list->index(0, 0);
    const QModelIndex cam = list->index(0, 0, top);
    const QModelIndex modeCam = mode.index(0, 0, mode.index(0, 0));
    // The two models differ on purpose in these columns: a device row of the list model is tagged
    // and editable but cannot be dragged, while in the list-mode model it has no tag, is not
    // editable and can be dragged.
    const struct
    {
        QModelIndex row;
        const char *tag;
        bool editable;
        bool draggable;
    } cases[] = {
        {top, "R", false, false},
        {cam, "E", true, false},
        {list->index(1, 0, top), "D", true, false},
        {list->index(0, 0, cam), "C", false, true},
        {modeCam, "", false, true},
        {mode.index(34, 0, modeCam), "", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.data().toString().toStdString());
        EXPECT_EQ(c.row.data(DeviceNodeRole::Tag).toString(), QString::fromLatin1(c.tag));
        EXPECT_FALSE(c.row.data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(bool(c.row.flags() & Qt::ItemIsEditable), c.editable);
        EXPECT_EQ(bool(c.row.flags() & Qt::ItemIsDragEnabled), c.draggable);
        EXPECT_TRUE(c.row.flags() & Qt::ItemIsSelectable);
    }

    // Channels past the 32 of the name table show the default text, at the
    // build and at a refresh alike.
    const QString channel = ui::TestText(QStringLiteral("Channel"));
    // Row 32 is the first without an entry in the name table; its text counts from 1 and so ends
    // in 33.
    EXPECT_EQ(list->index(32, 0, cam).data().toString(), channel + QStringLiteral("33"));
    RQ_CHANNELNAME_CFG names{};
    // Entry 31 is the last of the table and belongs to row 31, the last channel that can have a
    // name of its own.
    FixedText::Copy(names.entries[31].name, "last");
    CDataCenter::Instance()->SetDevChannelName(10, names);
    // The refresh passes over a device without this token, and "last" would not appear.
    CDataCenter::Instance()->UpdateDevFields(
        10, [](DeviceInfoFields &f) { f.treeItemToken.Store(TreeItemToken::New()); });
    list->slot_RefreshChannelName(10);
    EXPECT_EQ(list->index(31, 0, cam).data().toString(), QStringLiteral("last"));
    EXPECT_EQ(list->index(33, 0, cam).data().toString(), channel + QStringLiteral("34"));
    // A refresh changes texts in place, so the number of rows stays as built.
    EXPECT_EQ(list->rowCount(cam), 34);
}

} // namespace device_node_drag_test
