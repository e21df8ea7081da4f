#pragma once

// The network services page against the simulator through the real plug-in,
// for the services' tests: records seeded and read back through a second
// login, dialogs driven by a script, messages recorded.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "TipsDlg.h"

#include "KqDevice.h"

#include <QLabel>
#include <QMutex>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wdconf {

inline int64_t g_nsDeviceLogin = 0;

inline int NsDeviceGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    return KQRv_GetDevConfig(g_nsDeviceLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

inline int NsDeviceSet(long code, int channel, void *record, unsigned long, unsigned long length)
{
    return KQRv_SetDevConfig(g_nsDeviceLogin, code, channel, record, length, false) ? 0 : -1;
}

// Message boxes are recorded and answered; a service dialog gets the script
// and ends as the script left it (still open counts as neither result).
struct NsDeviceModal : IConfModalRunner {
    QStringList messages;
    std::function<void(QDialog &)> script;
    int dialogs = 0;
    NsDeviceModal() { SetConfModalRunner(this); }
    ~NsDeviceModal() override { SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<TipsDlg *>(&dialog)) {
            messages << box->TextLabel()->text();
            return 1;
        }
        ++dialogs;
        dialog.setResult(-1);
        dialog.show();
        if (script)
            script(dialog);
        return dialog.isVisible() ? -1 : dialog.result();
    }
};

// Bytes that differ from a seed in every position a dialog might touch.
template <typename Record>
Record NsDevicePattern(unsigned char seed)
{
    Record record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 11);
    return record;
}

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
    // Starts the simulator with these device options and opens the page.
    void StartPage(std::vector<std::string> deviceArgs = {})
    {
        Start(std::move(deviceArgs), {"--control", "stdin"});
        g_nsDeviceLogin = login;
        ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&NsDeviceGet),
                                         reinterpret_cast<void *>(&NsDeviceSet), 1);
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
        ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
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
    template <typename Record>
    Record ReadBack(long code)
    {
        Record record;
        std::memset(&record, 0, sizeof record);
        EXPECT_TRUE(KQRv_GetDevConfig(check, code, -1, nullptr, &record, 0, 0, false)) << code;
        return record;
    }
    void Open(const char *key, std::function<void(QDialog &)> script)
    {
        const auto found = page->Form().m_service_list->findItems(QLatin1String(key), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << key;
        modal.script = std::move(script);
        page->slot_item_dbclicked(found.first());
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
    int64_t check = 0;
    _Out_DevInfo checkInfo{};
    QWidget parent;
    NsDeviceModal modal;
    std::unique_ptr<NetService> page;
};

} // namespace wdconf
