#pragma once
// The network services page against the simulator through the real plug-in,
// for the service dialogs' tests: an ability table of the test's choosing,
// records seeded and read back through a second login, dialogs driven by a
// script inside the page's modal run, and tables of cases that each end with
// the record at the simulator.
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "TipsDlg.h"

#include "KqDevice.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace wdconf {
namespace nssim {

inline int64_t &Login()
{
    static int64_t login = 0;
    return login;
}

inline int Get(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    return KQRv_GetDevConfig(Login(), code, channel, input, output, 0, 0, false) ? 0 : -1;
}

inline int Set(long code, int channel, void *record, unsigned long, unsigned long length)
{
    return KQRv_SetDevConfig(Login(), code, channel, record, length, false) ? 0 : -1;
}

// Every message text and log line of the run, to look for secrets in.
inline QStringList &LogLines()
{
    static QStringList lines;
    return lines;
}

inline std::mutex &LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

inline void KeepLogLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    LogLines() << text;
}

struct Modal : IConfModalRunner {
    QStringList messages;
    std::function<void(QDialog &)> script;
    int dialogs = 0;
    Modal() { SetConfModalRunner(this); }
    ~Modal() override { SetConfModalRunner(nullptr); }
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

template <typename Record>
QByteArray Bytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

template <typename Record>
Record FromBytes(const QByteArray &bytes)
{
    Record record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, bytes.constData(), std::min(sizeof record, static_cast<size_t>(bytes.size())));
    return record;
}

// A record whose every byte is known, so a byte changed by mistake shows.
template <typename Record>
Record Pattern(unsigned char seed)
{
    Record record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 11);
    return record;
}

inline void PutText(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::min(width, std::strlen(text)));
}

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

class ServiceSim : public kqtest::KqDeviceTest {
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
        Start({"--ability", "0:" + path.toStdString()}, {"--control", "stdin"});
        Login() = login;
        ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&Get), reinterpret_cast<void *>(&Set), 1);
        check = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &checkInfo, 0);
        ASSERT_NE(check, 0);
        {
            std::lock_guard<std::mutex> lock(LogMutex());
            LogLines().clear();
        }
        previousHandler = qInstallMessageHandler(&KeepLogLine);
        page = std::make_unique<NetService>(&parent, 48);
        page->slot_GetDevConfig();
        ASSERT_EQ(page->LastResult(), 0);
    }
    void TearDown() override
    {
        page.reset();
        qInstallMessageHandler(previousHandler);
        ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
        if (check)
            KQRv_Logout(check);
        KqDeviceTest::TearDown();
    }
    bool Seed(long code, const QByteArray &record)
    {
        QByteArray copy = record;
        return KQRv_SetDevConfig(check, code, -1, copy.data(), 0, false);
    }
    QByteArray ReadBack(long code, int size)
    {
        QByteArray record(size, '\0');
        EXPECT_TRUE(KQRv_GetDevConfig(check, code, -1, nullptr, record.data(), 0, 0, false)) << code;
        return record;
    }
    QListWidgetItem *Entry(int index)
    {
        QListWidget *list = page->Form().m_service_list;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->type() == index)
                return list->item(i);
        return nullptr;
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
        QStringList lines;
        {
            std::lock_guard<std::mutex> lock(LogMutex());
            lines = LogLines();
        }
        for (const std::string &line : sim.TraceLines())
            lines << QString::fromStdString(line);
        lines << modal.messages;
        for (const QString &secret : secrets)
            for (const QString &line : lines)
                EXPECT_FALSE(line.contains(secret)) << secret.toStdString() << " in " << line.toStdString();
    }

    QTemporaryDir dir;
    int64_t check = 0;
    _Out_DevInfo checkInfo{};
    QWidget parent;
    Modal modal;
    std::unique_ptr<NetService> page;
    QtMessageHandler previousHandler = nullptr;
};

// The ordinary ways out that keep the record: Cancel, the close button and
// an unchanged OK of a clean record.
template <typename Dialog>
std::function<void(QDialog &)> Cancelled()
{
    return [](QDialog &d) {
        auto &dialog = static_cast<Dialog &>(d);
        dialog.ui.m_cancel_btn->click();
    };
}

inline std::function<void(QDialog &)> ClosedByTitleBar()
{
    return [](QDialog &d) { static_cast<CTitleDialog &>(d).slot_Closewindow(); };
}

template <typename Dialog>
std::function<void(QDialog &)> UnchangedOk()
{
    return [](QDialog &d) { static_cast<Dialog &>(d).ui.m_save_btn->click(); };
}

} // namespace nssim
} // namespace wdconf
