#pragma once

// The network services page against the simulator through the real plug-in,
// for the page's and the services' tests: the page's callbacks on one login,
// records seeded and read back through a second login, dialogs driven by a
// script, messages and log lines recorded. Namespace nssim adds records as
// byte strings and tables of cases that each end with the record at the
// simulator.
#include "ConfRecords.h"
#include "ConfTestHost.h"
#include "ConfigureWidget.h"
#include "NetService.h"
#include "ConfTestWindow.h"
#include "frame/TitleDialog.h"

#include "KqDevice.h"
#include "ui_NetService.h"
#include "ui_NetService3G.h"
#include "ui_NetServiceDNCloud.h"
#include "ui_NetServiceEmail.h"
#include "ui_NetServiceFtp.h"
#include "ui_NetServiceLTCloud.h"
#include "ui_NetServiceMobile.h"
#include "ui_NetServicePPPOE.h"
#include "ui_NetServiceXMWst.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wdconf {

template <typename Record>
bool NsSameBytes(const Record &a, const Record &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The offset of the first byte that differs, -1 when none does.
template <typename Record>
long NsFirstDifference(const Record &a, const Record &b)
{
    const auto *x = reinterpret_cast<const unsigned char *>(&a);
    const auto *y = reinterpret_cast<const unsigned char *>(&b);
    for (size_t i = 0; i < sizeof a; ++i)
        if (x[i] != y[i])
            return static_cast<long>(i);
    return -1;
}

// Every Qt log line of the process while it lives.
class NsLogCapture {
public:
    NsLogCapture() { m_previous = qInstallMessageHandler(&NsLogCapture::Handle); }
    ~NsLogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList Lines()
    {
        QMutexLocker lock(&Mutex());
        return Store();
    }
    static void Clear()
    {
        QMutexLocker lock(&Mutex());
        Store().clear();
    }

private:
    static QMutex &Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QStringList &Store()
    {
        static QStringList lines;
        return lines;
    }
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&Mutex());
        Store() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

class NsDeviceFixture : public kqtest::KqDeviceTest {
protected:
    // Starts the simulator with these device options and gives the page's
    // callbacks its login.
    void StartSim(std::vector<std::string> deviceArgs = {})
    {
        Start(std::move(deviceArgs), {"--control", "stdin"});
        device.login = login;
    }
    // As StartSim, plus the second login that seeds and reads back.
    void StartPage(std::vector<std::string> deviceArgs = {})
    {
        StartSim(std::move(deviceArgs));
        check = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &checkInfo, 0);
        ASSERT_NE(check, 0);
    }
    void OpenPage()
    {
        page = std::make_unique<NetService>(&parent, 48);
        page->slot_GetDevConfig();
        ASSERT_EQ(page->LastResult(), 0);
    }
    void TearDown() override
    {
        page.reset();
        if (check)
            KQRv_Logout(check);
        KqDeviceTest::TearDown();
    }
    template <typename Record>
    void Seed(long code, const Record &record)
    {
        Record copy = record;
        ASSERT_TRUE(KQRv_SetDevConfig(check, code, -1, &copy, 0, false)) << code;
    }
    bool Seed(long code, const QByteArray &record)
    {
        QByteArray copy = record;
        return KQRv_SetDevConfig(check, code, -1, copy.data(), 0, false);
    }
    template <typename Record>
    Record ReadBack(long code)
    {
        Record record;
        std::memset(&record, 0, sizeof record);
        EXPECT_TRUE(KQRv_GetDevConfig(check, code, -1, nullptr, &record, 0, 0, false)) << code;
        return record;
    }
    QByteArray ReadBack(long code, int size)
    {
        QByteArray record(size, '\0');
        EXPECT_TRUE(KQRv_GetDevConfig(check, code, -1, nullptr, record.data(), 0, 0, false)) << code;
        return record;
    }
    // The page's entry of this ability index, null when not listed.
    QListWidgetItem *Entry(int index)
    {
        QListWidget *list = page->Form().m_service_list;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->type() == index)
                return list->item(i);
        return nullptr;
    }
    void Open(const char *key, std::function<void(QDialog &)> script)
    {
        const auto found = page->Form().m_service_list->findItems(QLatin1String(key), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << key;
        modal.script = std::move(script);
        page->slot_item_dbclicked(found.first());
    }
    void Open(int index, std::function<void(QDialog &)> script)
    {
        QListWidgetItem *item = Entry(index);
        ASSERT_NE(item, nullptr) << index;
        modal.script = std::move(script);
        page->slot_item_dbclicked(item);
    }
    void Control(const std::string &line)
    {
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 " + line));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << line;
    }
    // Whether a secret shows in a log line of the process or of the simulator.
    bool Logged(const std::string &secret) const
    {
        for (const QString &line : NsLogCapture::Lines())
            if (line.contains(QString::fromStdString(secret)))
                return true;
        for (const std::string &line : sim.TraceLines())
            if (line.find(secret) != std::string::npos)
                return true;
        return false;
    }

    // Save and its one message.
    QString Save()
    {
        modal.messages.clear();
        page->Form().m_btnSave->click();
        return modal.messages.join(QLatin1Char('|'));
    }

    NsLogCapture logs;
    ConfPluginHost device{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
    int64_t check = 0;
    _Out_DevInfo checkInfo{};
    QWidget parent;
    ConfModalScript modal;
    std::unique_ptr<NetService> page;
};

namespace nssim {

// One operator run on one service: the record seeded, the dialog's script,
// the record expected at the simulator after Save.
struct Case {
    const char *name;
    int index; // ability index of the page's entry
    long code;
    QByteArray seed;
    std::function<void(QDialog &)> script;
    QByteArray expected; // equal to seed: nothing may be written
};

class ServiceSim : public NsDeviceFixture {
protected:
    // The ability table of code 48: entries 0 to 14 and 19 offered, entry 27
    // and 28 as given.
    void StartWith(int32_t entry27, int32_t entry28)
    {
        QByteArray ability(252, '\0');
        for (int index = 0; index < 32; ++index) {
            int32_t value = (index <= 14 || index == 19) ? 1 : 0;
            if (index == 27)
                value = entry27;
            if (index == 28)
                value = entry28;
            std::memcpy(ability.data() + 60 + 4 * index, &value, 4);
        }
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("services.ability"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(ability) == ability.size());
        file.close();
        ASSERT_NO_FATAL_FAILURE(StartPage({"--ability", "0:" + path.toStdString()}));
        NsLogCapture::Clear();
        OpenPage();
    }
    // Seeds, opens, runs the script, saves; the record at the simulator and
    // the page's mark as the case expects them.
    void Run(const Case &c, const char *savedMessage = "Error.SaveSuccess")
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Seed(c.code, c.seed));
        page->slot_refresh(); // a reload clears earlier marks
        Open(c.index, c.script);
        const bool marked = c.expected != c.seed;
        EXPECT_EQ(page->Changed(c.index), marked);
        modal.messages.clear();
        page->Form().m_btnSave->click();
        EXPECT_EQ(
            modal.messages,
            QStringList{marked ? QString::fromLatin1(savedMessage) : QStringLiteral("Error.SaveSuccess")});
        const QByteArray got = ReadBack(c.code, c.seed.size());
        for (int i = 0; i < got.size(); ++i)
            if (got[i] != c.expected[i]) {
                ADD_FAILURE() << "byte " << i << " is " << int(static_cast<unsigned char>(got[i])) << ", not "
                              << int(static_cast<unsigned char>(c.expected[i]));
                break;
            }
    }
    // No log line and no trace line carries any of the texts.
    void ExpectNowhere(const QStringList &secrets)
    {
        QStringList lines = NsLogCapture::Lines();
        for (const std::string &line : sim.TraceLines())
            lines << QString::fromStdString(line);
        lines << modal.messages;
        for (const QString &secret : secrets)
            for (const QString &line : lines)
                EXPECT_FALSE(line.contains(secret)) << secret.toStdString() << " in " << line.toStdString();
    }

    QTemporaryDir dir;
};

// The ordinary ways out that keep the record: Cancel, the close button and
// an unchanged OK of a clean record.
template <typename Dialog>
std::function<void(QDialog &)> Cancelled()
{
    return [](QDialog &d) {
        auto &dialog = static_cast<Dialog &>(d);
        dialog.ui->m_cancel_btn->click();
    };
}

inline std::function<void(QDialog &)> ClosedByTitleBar()
{
    return [](QDialog &d) { static_cast<CTitleDialog &>(d).slot_Closewindow(); };
}

template <typename Dialog>
std::function<void(QDialog &)> UnchangedOk()
{
    return [](QDialog &d) { static_cast<Dialog &>(d).ui->m_save_btn->click(); };
}

} // namespace nssim
} // namespace wdconf
