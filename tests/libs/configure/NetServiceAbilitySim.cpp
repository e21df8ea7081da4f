// The network services list against the simulator through the real plug-in:
// the device's ability block is swapped at run time, and a Refresh of the
// page shows the services that block offers.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "NsAbilityCases.h"
#include "TipsDlg.h"

#include "KqDevice.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace wdconf {

namespace {

int64_t g_abilityLogin = 0;

int AbilityListGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    return KQRv_GetDevConfig(g_abilityLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

int AbilityListSet(long code, int channel, void *record, unsigned long, unsigned long length)
{
    return KQRv_SetDevConfig(g_abilityLogin, code, channel, record, length, false) ? 0 : -1;
}

// Message boxes are recorded; the list test opens no other dialog.
struct AbilityListModal : IConfModalRunner {
    QStringList messages;
    AbilityListModal() { SetConfModalRunner(this); }
    ~AbilityListModal() override { SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<TipsDlg *>(&dialog))
            messages << box->TextLabel()->text();
        return 1;
    }
};

// The device's 252-byte ability block; the page's table is its bytes 60 to
// 187, one 32-bit entry per service index. The bytes around it are set so
// that a page reading outside the table would show it.
constexpr int kAbilityBlockBytes = 252;
constexpr int kAbilityTableAt = 60;

QByteArray AbilityBlock(const std::map<int, int32_t> &entries)
{
    QByteArray block(kAbilityBlockBytes, '\x01');
    std::memset(block.data() + kAbilityTableAt, 0, 128);
    for (const auto &e : entries)
        std::memcpy(block.data() + kAbilityTableAt + 4 * e.first, &e.second, 4);
    return block;
}

class NetServiceAbilitySim : public kqtest::KqDeviceTest {
protected:
    void SetUp() override
    {
        Start({}, {"--control", "stdin"});
        g_abilityLogin = login;
        ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&AbilityListGet),
                                         reinterpret_cast<void *>(&AbilityListSet), 1);
        ASSERT_TRUE(files.isValid());
        page = std::make_unique<NetService>(&parent, 48);
    }
    void TearDown() override
    {
        page.reset();
        ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
        KqDeviceTest::TearDown();
    }
    // From now on the simulator answers the ability read with this table.
    void Offer(const std::map<int, int32_t> &entries)
    {
        const QString path = files.filePath(QStringLiteral("ability%1.bin").arg(++written));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(AbilityBlock(entries)), kAbilityBlockBytes);
        file.close();
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 ability 0 " + path.toStdString()));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << "the simulator refused its ability block";
    }
    QStringList Shown() const
    {
        QStringList shown;
        for (int i = 0; i < page->Form().m_service_list->count(); ++i)
            shown << page->Form().m_service_list->item(i)->text();
        return shown;
    }

    QTemporaryDir files;
    int written = 0;
    QWidget parent;
    AbilityListModal modal;
    std::unique_ptr<NetService> page;
};

} // namespace

TEST_F(NetServiceAbilitySim, ListFollowsTheDevicesAbilityTable)
{
    for (const NsAbilityCase &c : kNsAbilityCases) {
        Offer(c.ability);
        if (HasFatalFailure())
            return;
        const int reads = kqtest::CountTrace(sim, "RX", " cmd=1360 ");
        page->Form().m_btnRefresh->click();
        EXPECT_GT(kqtest::CountTrace(sim, "RX", " cmd=1360 "), reads) << c.name << ": the page read the device";
        EXPECT_EQ(Shown(), c.entries) << c.name;
    }
    EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace wdconf
