#include "SnapshotFile.h"
#include "StoreFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

// What every snapshot name takes from the store: the device's name, its
// address without one, nothing for a device the store does not have.
TEST_F(StoreTest, ASnapshotShowsTheDevicesNameOrItsAddress)
{
    const int64_t group = AddGroup(0, "Site");
    _DEVICE_INFO named = Device(group, "192.168.1.20", 34567);
    FixedText::Copy(named.name, "Gate");
    const int64_t namedId = m_store->AddDevInfo(&named);
    _DEVICE_INFO unnamed = Device(group, "192.168.1.21", 34567);
    FixedText::Copy(unnamed.name, "");
    const int64_t unnamedId = m_store->AddDevInfo(&unnamed);
    ASSERT_GT(namedId, 0);
    ASSERT_GT(unnamedId, 0);
    const struct
    {
        int64_t devId;
        std::optional<QString> shown;
    } rows[] = {
        {namedId, QStringLiteral("Gate")},
        {unnamedId, QStringLiteral("192.168.1.21")},
        {unnamedId + 100, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.devId);
        EXPECT_EQ(SnapshotFile::DeviceName(row.devId), row.shown);
    }
}

// The snapshot folder of the settings is made when it is missing; without
// one there is no folder to write to.
TEST_F(StoreTest, ASnapshotFolderIsMadeWhenMissingAndNoneIsNamedWithoutOne)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString folder = top.path() + QStringLiteral("/pictures/today");
    m_store->m_sysConfig.storage.PicturePath = folder;
    EXPECT_EQ(SnapshotFile::Folder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    m_store->m_sysConfig.storage.PicturePath.clear();
    EXPECT_TRUE(SnapshotFile::Folder().isEmpty());
}
