// Every remote configuration page over a host whose every answer is hostile:
// all bytes 0xFF, seeded random bytes, and words at the edges of their
// types (the device summary's counts included). Each page is opened from
// its navigation code, every selector entry is picked, every button is
// pressed and every dialog it opens is confirmed. Nothing may crash, and
// under the undefined behaviour sanitizer (reports fatal) no arithmetic on
// a device's value may overflow and no value may index outside its table.
#include "ConfTestHost.h"
#include "ConfigureWidget.h"
#include "NsScriptModal.h"
#include "camera/SVACCfgWidget.h"

#include "Configure.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace wdconf {
namespace {

// The record a get of a code fills, as the pages lend it.
size_t HostileRecordBytes(long code, int channel, unsigned long length)
{
    switch (code) {
    case CFG_DEVICE_SUMMARY: return sizeof(RQ_CFG_DEVICE_SUMMARY);
    case CFG_SVAC: return sizeof(RQ_CFG_SVAC);
    case CFG_CAMERA_IMAGE: return sizeof(RQ_CFG_CAMERA_IMAGE);
    case CFG_VERSION: return sizeof(RQ_CFG_VERSION);
    case CFG_DEVICE_LOG: return sizeof(RQ_CFG_LOG_PAGE);
    case CFG_NETWORK: return sizeof(RQ_NET_CONFIGURE);
    case CFG_CHANNEL_TITLES: return sizeof(RQ_CFG_TITLES);
    case CFG_PTZ_PORTS:
    case CFG_RS485_PORTS: return sizeof(RQ_CFG_SERIAL_PORTS);
    case CFG_PTZ_PROTOCOLS:
    case CFG_RS485_PROTOCOLS: return sizeof(RQ_CFG_PROTOCOL_LIST);
    case CFG_GENERAL: return sizeof(RQ_CFG_GENERAL);
    case CFG_SERVICE_ABILITY: return length ? length : sizeof(RQ_CFG_SERVICE_ABILITY);
    case CFG_DIGITAL_CHANNELS: return sizeof(RQ_CFG_DIGITAL_CHANNELS);
    case CFG_ENCODE: return sizeof(RQ_CFG_ENCODE);
    case CFG_REMOTE_SEARCH: return sizeof(RQ_CFG_REMOTE_SEARCH);
    case CFG_ALARM_INPUTS: return sizeof(RQ_CFG_ALARMIN);
    case CFG_DETECTION: return sizeof(RQ_CFG_DETECTION);
    case CFG_RECORD_SCHEDULE: return sizeof(RQ_CFG_RECORD_SCHEDULE);
    case CFG_ABILITY:
        return channel == 0 ? sizeof(RQ_CFG_DEVICE_ABILITY)
                            : channel == 1 ? sizeof(RQ_CFG_CAMERA_ABILITY) : sizeof(RQ_CFG_ENCODE_ABILITY);
    case CFG_IP_FILTER: return sizeof(RQ_CFG_IP_FILTER);
    case CFG_DDNS_FUNCTIONS: return sizeof(RQ_CFG_DDNS_FUNCTIONS);
    case CFG_DDNS: return sizeof(RQ_CFG_DDNS);
    case CFG_EMAIL: return sizeof(RQ_CFG_EMAIL);
    case CFG_ARSP: return sizeof(RQ_CFG_ARSP);
    case CFG_UPNP: return sizeof(RQ_CFG_UPNP);
    case CFG_MOBILE: return sizeof(RQ_CFG_MOBILE);
    case CFG_DIALUP: return sizeof(RQ_CFG_DIALUP);
    case CFG_WIFI: return sizeof(RQ_CFG_WIFI);
    case CFG_WIFI_SEARCH: return sizeof(RQ_CFG_WIFI_SEARCH);
    case CFG_NTP: return sizeof(RQ_CFG_NTP);
    case CFG_PPPOE: return sizeof(RQ_CFG_PPPOE);
    case CFG_MULTICAST: return sizeof(RQ_CFG_MULTICAST);
    case CFG_RTSP: return sizeof(RQ_CFG_RTSP);
    case CFG_FTP: return sizeof(RQ_CFG_FTP);
    case CFG_ALARM_CENTER: return sizeof(RQ_CFG_ALARM_CENTER);
    case CFG_CLOUD_ID: return sizeof(RQ_CFG_CLOUD_ID);
    case CFG_CLOUD_SERVICE: return sizeof(RQ_CFG_CLOUD_SERVICE);
    case CFG_SECOND_CLOUD: return sizeof(RQ_CFG_SECOND_CLOUD);
    case CFG_USERS: return sizeof(RQ_CFG_USERS);
    case CFG_DISKS: return sizeof(RQ_CFG_DISKS);
    default: return 0;
    }
}

enum class Hostility { AllFF, Random, EdgeWords };

// Answers every get with hostile bytes of the record's size; every set
// succeeds and changes nothing.
struct HostileHost {
    Hostility kind = Hostility::AllFF;
    unsigned seed = 1;
    int gets = 0;

    void Fill(unsigned char *out, size_t bytes)
    {
        switch (kind) {
        case Hostility::AllFF:
            std::memset(out, 0xFF, bytes);
            break;
        case Hostility::Random: {
            std::mt19937 random(seed + static_cast<unsigned>(gets));
            for (size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<unsigned char>(random());
            break;
        }
        case Hostility::EdgeWords: {
            static const int32_t words[] = {INT_MAX, INT_MIN, -1, 0x80, 0x7F, 24, 60, 1977007448, -2147483647, 65536};
            for (size_t i = 0; i + 4 <= bytes; i += 4) {
                const int32_t w = words[(i / 4 + static_cast<size_t>(gets)) % std::size(words)];
                std::memcpy(out + i, &w, 4);
            }
            for (size_t i = bytes & ~size_t(3); i < bytes; ++i)
                out[i] = 0x80;
            break;
        }
        }
    }
    static int Get(long code, int channel, void *, void *output, unsigned long user, unsigned long length)
    {
        auto *host = reinterpret_cast<HostileHost *>(user);
        const size_t bytes = HostileRecordBytes(code, channel, length);
        if (bytes == 0)
            return -1;
        host->Fill(static_cast<unsigned char *>(output), bytes);
        ++host->gets;
        return 0;
    }
    static int Set(long, int, void *, unsigned long, unsigned long) { return 0; }
};

// Confirms whatever dialog a page opens: its OK-like button when it has one.
void ConfirmDialog(QDialog &dialog)
{
    for (const char *name : {"m_btnOk", "m_btnOK", "m_OKBtn", "m_save_btn", "m_btnDevSave", "m_btnSave", "m_okBtn"}) {
        if (auto *ok = dialog.findChild<QAbstractButton *>(QLatin1String(name))) {
            if (ok->isEnabled() && ok->isVisibleTo(&dialog))
                ok->click();
            break;
        }
    }
    if (dialog.isVisible())
        dialog.reject();
}

// Picks every entry of every selector, then presses every button.
void ExerciseWidget(QWidget &page)
{
    for (QComboBox *combo : page.findChildren<QComboBox *>()) {
        QPointer<QComboBox> alive(combo);
        for (int i = 0; alive && i < std::min(combo->count(), 40); ++i) {
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        }
    }
    if (auto *list = page.findChild<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            emit list->itemDoubleClicked(list->item(i));
    for (QAbstractButton *button : page.findChildren<QAbstractButton *>()) {
        QPointer<QAbstractButton> alive(button);
        if (alive && button->isEnabled())
            button->click();
    }
}

const long kNavigationCodes[] = {10, 31, 32, 41, 42, 43, 48, 49, 50, 61, 62, 101, 130, 138, 139};

struct HostileCase {
    const char *name;
    Hostility kind;
    unsigned seed;
};

// Dialogs the pages run themselves rather than through the library's
// modal seam (the weekly schedule, the disk division) are confirmed too.
class ModalConfirmer {
public:
    ModalConfirmer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                ConfirmDialog(*dialog);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostileAnswers : public ::testing::TestWithParam<HostileCase> {
protected:
    QWidget parent;
    HostileHost host;
    NsScriptModal modal;
    ModalConfirmer confirmer;
};

TEST_P(HostileAnswers, EveryPageTakesThemWithoutHarm)
{
    host.kind = GetParam().kind;
    host.seed = GetParam().seed;
    modal.script = &ConfirmDialog;
    ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&HostileHost::Get),
                                     reinterpret_cast<void *>(&HostileHost::Set), reinterpret_cast<unsigned long>(&host));
    Configure_Init(&parent);
    parent.resize(900, 700);
    Configure_Refresh();
    ASSERT_NE(g_configWidget, nullptr);
    for (long code : kNavigationCodes) {
        SCOPED_TRACE("navigation code " + std::to_string(code));
        g_configWidget->slot_CfgBtnClicked(static_cast<int>(code));
        if (QWidget *page = g_configWidget->Page(static_cast<int>(code)))
            ExerciseWidget(*page);
    }
    // The SVAC page, which no navigation entry builds.
    auto *svac = new CSVACCfgWidget(g_configWidget, 6);
    svac->slot_GetDevConfig();
    ExerciseWidget(*svac);
    EXPECT_GT(host.gets, 0);
    EXPECT_GT(modal.dialogs, 0) << "no page opened a dialog";
    Configure_UnInit();
    ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAnswers,
                         ::testing::Values(HostileCase{"AllFF", Hostility::AllFF, 0},
                                           HostileCase{"EdgeWords", Hostility::EdgeWords, 0},
                                           HostileCase{"Random1", Hostility::Random, 1},
                                           HostileCase{"Random2", Hostility::Random, 2},
                                           HostileCase{"Random3", Hostility::Random, 3}),
                         [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace wdconf
