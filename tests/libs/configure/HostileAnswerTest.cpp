// Every remote configuration page over a host whose every answer is hostile:
// all bytes 0xFF, seeded random bytes, and words at the edges of their
// types (the device summary's counts included). Each page is opened from
// its navigation code, every selector entry is picked, every button is
// pressed and every dialog it opens is confirmed. Nothing may crash, and
// under the undefined behaviour sanitizer (reports fatal) no arithmetic on
// a device's value may overflow and no value may index outside its table.
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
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

enum class Hostility { AllFF, Random, EdgeWords };

// Hostile bytes for every get: of the record's size, the n-th get's own.
struct HostileBytes {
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
    // The answer to a get: -1 for a code without a record.
    int Answer(const ConfGet &get)
    {
        const size_t bytes = ConfRecordBytes(get.code, get.channel, get.length);
        if (bytes == 0)
            return -1;
        Fill(static_cast<unsigned char *>(get.output), bytes);
        ++gets;
        return 0;
    }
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

// Every get answered with hostile bytes; every set succeeds and changes
// nothing.
class HostileAnswers : public ::testing::TestWithParam<HostileCase> {
protected:
    QWidget parent;
    ConfTestHost host;
    HostileBytes hostile;
    ConfModalScript modal;
    ModalConfirmer confirmer;
};

TEST_P(HostileAnswers, EveryPageTakesThemWithoutHarm)
{
    hostile.kind = GetParam().kind;
    hostile.seed = GetParam().seed;
    host.answers[ConfTestHost::kEveryCode] = [this](const ConfGet &get) { return hostile.Answer(get); };
    modal.script = &ConfirmDialog;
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
    EXPECT_GT(hostile.gets, 0);
    EXPECT_GT(modal.dialogs, 0) << "no page opened a dialog";
    Configure_UnInit();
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
