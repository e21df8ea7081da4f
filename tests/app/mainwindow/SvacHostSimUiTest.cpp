// The SVAC page on the remote configuration window of "dvr1", through the
// program's host, logic and the camera records plug-in catalogued in place of
// libKQSDK: the host's record size for code 6 carries one channel's 224 bytes
// both ways, and codes 47 and 50 still come from the simulator.
#include "LiveWindow.h"

#include "AppPaths.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "camera/SVACCfgWidget.h"
#include "../../../libs/configure/frame/TipsDlg.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

using namespace apptest;

namespace svac_host_sim {

constexpr const char *kCameraPluginName = "libWdTestCameraRecords.so";
constexpr size_t kSvacHostRecordBytes = 224;

// The camera records plug-in's test controls and a login of the test's own,
// reached by name in the copy the program loaded (the plug-in API's header
// and the program's own plug-in records do not meet in one file).
class SvacCameraControls
{
public:
    explicit SvacCameraControls(const QByteArray &path)
    {
        m_lib = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!m_lib)
            return;
        m_ok = Find(m_login, "KQRv_LoginDevice") && Find(m_logout, "KQRv_Logout") &&
               Find(m_preload, "WdTestCamera_Preload") && Find(m_stored, "WdTestCamera_Stored") &&
               Find(m_served, "WdTestCamera_Served");
    }
    ~SvacCameraControls()
    {
        if (m_handle)
            m_logout(m_handle);
        if (m_lib)
            dlclose(m_lib);
    }
    bool Ok() const { return m_ok; }
    bool Login(uint16_t port)
    {
        m_port = port;
        alignas(8) unsigned char info[64] = {};
        m_handle = m_login("127.0.0.1", port, DevSimProcess::kDefaultUser, DevSimProcess::kDefaultPassword, info, 0);
        return m_handle != 0;
    }
    void Preload(int64_t code, int32_t channel, const std::vector<unsigned char> &record)
    {
        m_preload("127.0.0.1", m_port, code, channel, record.data(), record.size());
    }
    std::vector<unsigned char> Stored(int64_t code, int32_t channel)
    {
        const int64_t size = m_stored("127.0.0.1", m_port, code, channel, nullptr, 0);
        if (size < 0)
            return {};
        std::vector<unsigned char> record(static_cast<size_t>(size));
        m_stored("127.0.0.1", m_port, code, channel, record.data(), record.size());
        return record;
    }
    int Served(int64_t code, int32_t channel, bool write)
    {
        return m_served("127.0.0.1", m_port, code, channel, write ? 1 : 0);
    }

private:
    template <typename F>
    bool Find(F &function, const char *name)
    {
        function = reinterpret_cast<F>(dlsym(m_lib, name));
        return function != nullptr;
    }

    void *m_lib = nullptr;
    bool m_ok = false;
    int32_t m_port = 0;
    int64_t m_handle = 0;
    int64_t (*m_login)(const char *, int32_t, const char *, const char *, void *, int32_t) = nullptr;
    bool (*m_logout)(int64_t) = nullptr;
    void (*m_preload)(const char *, int32_t, int64_t, int32_t, const void *, uint64_t) = nullptr;
    int64_t (*m_stored)(const char *, int32_t, int64_t, int32_t, void *, uint64_t) = nullptr;
    int32_t (*m_served)(const char *, int32_t, int64_t, int32_t, int32_t) = nullptr;
};

// The library's message boxes, answered with OK.
class SvacBoxes : public wdconf::IConfModalRunner
{
public:
    SvacBoxes() { wdconf::SetConfModalRunner(this); }
    ~SvacBoxes() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<wdconf::TipsDlg *>(&dialog))
            texts << box->TextLabel()->text();
        return QDialog::Accepted;
    }
    QStringList texts;
};

std::vector<unsigned char> SvacHostRecord(unsigned char seed)
{
    std::vector<unsigned char> record(kSvacHostRecordBytes);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(0x41 + (seed + i * 5) % 0x30);
    record[1] = 0;  // no encryption
    record[2] = 1;  // picture level normal
    record[4] = 1;  // ROI
    record[6] = 3;  // region quality very good
    record[136] = 0;
    record[137] = 2;
    record[138] = 1;
    record[140] = 0;
    record[172] = 1; // extension information
    record[173] = 0;
    record[174] = 1;
    std::memset(record.data() + 208, 0, 16);
    return record;
}

class SvacHostSim : public LiveWindow
{
protected:
    SvacHostSim() { simArgs = {"--device", "dvr1", "--channels", "4"}; }

    // The camera records plug-in beside libKQSDK in the tree's SDK folder,
    // catalogued in its place.
    static bool CatalogueCameraPlugin()
    {
        const QString sdk = CAppPaths::SdkDir();
        if (!QFile::copy(QStringLiteral(WD_CAMERA_PLUGIN), sdk + QLatin1Char('/') + QLatin1String(kCameraPluginName)))
            return false;
        QFile file(sdk + QStringLiteral("/SDKInfo.xml"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QString kqsdk = QStringLiteral("path=\"libKQSDK.so\"");
        if (!text.contains(kqsdk))
            return false;
        text.replace(kqsdk, QStringLiteral("path=\"%1\"").arg(QLatin1String(kCameraPluginName)));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    }

    // The configuration window of "dvr1", opened from the tree.
    wdconf::ConfigureWidget *OpenConfiguration()
    {
        QTreeWidgetItem *channel = ChannelItem(0);
        QTreeWidgetItem *device = channel ? channel->parent() : nullptr;
        EXPECT_NE(device, nullptr);
        if (!device)
            return nullptr;
        const QModelIndex index = Tree()->ViewIndex(device);
        CMyFilterTreeView *view = Tree()->View();
        view->scrollTo(index);
        ui::Seams().menuChoices.push_back(ui::TestText(QStringLiteral("Dev.RemoteConfig")));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualRect(index).center());
        EXPECT_TRUE(ui::Seams().menuChoices.empty()) << "no remote configuration entry";
        EXPECT_TRUE(WaitFor([] { return wdconf::g_configWidget && wdconf::g_configWidget->isVisible(); }))
            << "no configuration window";
        return wdconf::g_configWidget;
    }
};

TEST_F(SvacHostSim, EachChannelsRecordGoesThroughTheHostBothWays)
{
    beforeLogin = [] { ASSERT_TRUE(CatalogueCameraPlugin()); };
    Open();
    // The program has loaded the plug-in by this path: the same instance.
    const QByteArray path = QFile::encodeName(CAppPaths::SdkDir() + QLatin1Char('/') + QLatin1String(kCameraPluginName));
    SvacCameraControls plugin(path);
    ASSERT_TRUE(plugin.Ok());
    ASSERT_TRUE(plugin.Login(sim.Port("dvr1")));
    for (int c = 0; c < 4; ++c)
        plugin.Preload(6, c, SvacHostRecord(static_cast<unsigned char>(c)));

    SvacBoxes boxes;
    wdconf::ConfigureWidget *configure = OpenConfiguration();
    ASSERT_NE(configure, nullptr);
    auto *page = new wdconf::CSVACCfgWidget(configure, 6);
    page->slot_GetDevConfig();
    EXPECT_EQ(page->LastResult(), 0);
    EXPECT_EQ(configure->ShownPage(), page);
    ASSERT_EQ(page->Form().m_cmbChannel->count(), 4);
    EXPECT_EQ(std::memcmp(page->Record(), SvacHostRecord(0).data(), kSvacHostRecordBytes), 0);
    EXPECT_EQ(page->Form().m_cmbRegionQpLevel->currentData().toInt(), 3);

    // Channel 3: read, changed, saved; the store holds the whole record.
    page->slot_acitveChannel(2);
    EXPECT_EQ(plugin.Served(6, 2, false), 1);
    EXPECT_EQ(std::memcmp(page->Record(), SvacHostRecord(2).data(), kSvacHostRecordBytes), 0);
    page->Form().m_btnExternInfo->click();
    page->Form().m_btnSave->click();
    std::vector<unsigned char> expected = SvacHostRecord(2);
    expected[172] = expected[173] = expected[174] = 0;
    EXPECT_EQ(plugin.Served(6, 2, true), 1);
    EXPECT_EQ(plugin.Stored(6, 2), expected);
    EXPECT_EQ(plugin.Stored(6, 0), SvacHostRecord(0)) << "other channels untouched";
    EXPECT_EQ(boxes.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
}

} // namespace svac_host_sim
