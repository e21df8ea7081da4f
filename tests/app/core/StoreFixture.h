/*
 * Gives store tests a CDataCenter singleton that works in a temporary tree, with helpers to add
 * groups and devices and to load the operator's data.xml back into the store. SetUp copies the
 * server defaults in before it makes the store, and sets the user before DataXml() is asked for
 * the path. The helpers work through m_store, which may be used only between SetUp and TearDown.
 */
#pragma once

#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"

#include <QDir>
#include <QFile>
#include "TempAppTree.h"
#include <gtest/gtest.h>

// A run-time tree in a temporary folder (bin/, User/, Resources/) with the
// store pointed at it and the operator "admin" logged in.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_tmp.CopyIn(QStringLiteral(WD_SOURCE_DIR "/app/core/ServerDefaults.ini"),
                                 QStringLiteral("Resources/ServerDefaults.ini")));
        m_store = CDataCenter::Instance();
        ASSERT_TRUE(m_store->SetUser(QStringLiteral("admin")));
        m_store->m_userDevXml.SetFullRecordMode(true);
        // A new operator: no file yet; the path is taken for later saves.
        m_store->m_userDevXml.loadFile(DataXml());
    }

    void TearDown() override
    {
        CDataCenter::UnInstance();
    }

    QString DataXml() const { return m_store->m_userDir + QStringLiteral("/data.xml"); }

    // What the login loading does with the user's file: the groups under the
    // root with their children lists, then the devices.
    void LoadStoreFromFile()
    {
        XMLDeviceInfo &file = m_store->m_userDevXml;
        ASSERT_EQ(file.loadFile(DataXml()), 0);
        ORGINFO root;
        // A file without a first group is no failure: the groups are skipped and the devices are
        // still read.
        if (file.ReadFirstOrgInfo(root) == 0)
            StoreSubtree(root);
        _DEVICE_INFO info;
        for (int r = file.ReadFirstDeviceInfo(info); r == 0; r = file.ReadNextDeviceInfo(info))
            m_store->StoreLoadedDevice(info);
    }

    int64_t AddGroup(int64_t parent, const char *name)
    {
        ORGINFO org;
        org.parentId = parent;
        FixedText::Copy(org.name, name);
        return m_store->AddOrgInfo(org);
    }

    // Fills a record without storing it, so a test can change fields before it calls AddDevInfo.
    static _DEVICE_INFO Device(int64_t group, const char *address, int64_t port, int loginType = 0,
                               const char *mac = "")
    {
        _DEVICE_INFO info;
        info.groupId = group;
        FixedText::Copy(info.address, address);
        info.port = port;
        info.loginType = loginType;
        FixedText::Copy(info.mac, mac);
        FixedText::Copy(info.name, QByteArray("cam ") + address);
        FixedText::Copy(info.userName, "admin");
        FixedText::Copy(info.password, "s3cret");
        info.vendor = 1;
        info.devType = 2;
        info.channelCount = 4;
        return info;
    }

    int64_t AddDevice(int64_t group, const char *address, int64_t port, int loginType = 0, const char *mac = "")
    {
        _DEVICE_INFO info = Device(group, address, port, loginType, mac);
        return m_store->AddDevInfo(&info);
    }

    // A file that cannot be opened gives an empty array, just as an empty file does.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempAppTree m_tmp{"User/admin", "Resources"};
    CDataCenter *m_store = nullptr;

private:
    // Works depth first: for a root with groups A and B, A and B are stored before the root, whose
    // list then holds both ids. The recursion ends at groups without children. org is a copy, so
    // the caller's record keeps its own list.
    void StoreSubtree(ORGINFO org)
    {
        std::vector<ORGINFO> children;
        m_store->m_userDevXml.GetSubOrgID(org.id, children, false);
        org.children.clear();
        for (const ORGINFO &child : children) {
            org.children.push_back(child.id);
            StoreSubtree(child);
        }
        m_store->StoreLoadedGroup(org);
    }
};
