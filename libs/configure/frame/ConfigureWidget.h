#pragma once

#include <ConfigCodes.h>
#include <Configure.h>

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QVBoxLayout;

namespace wdconf {

class CConfElasticWnd;
class CConfigureBase;
class CLeftCenterBase;
class Ui_ConfigureWidget;

// The host's callbacks, of the types Configure.h gives them.
using GetParamFunc = ConfigureGetParamFunc;
using SetParamFunc = ConfigureSetParamFunc;
using CancelFunc = ConfigureCancelFunc;

// Device records the window reads for all pages.
constexpr int kDeviceSummaryBytes = sizeof(RQ_CFG_DEVICE_SUMMARY);
constexpr int kDevAbilityBytes = sizeof(RQ_CFG_DEVICE_ABILITY);
constexpr int kGeneralRecordBytes = sizeof(RQ_CFG_GENERAL);
constexpr int kEncodeAbilityBytes = sizeof(RQ_CFG_ENCODE_ABILITY);

// What the factory does with a page after creating or reusing it.
enum ConfPageAfter {
    PageFetch = 0,          // forced fetch
    PageShowOnly = 1,       // made visible; the page asks to be shown itself
    PageEncodeThenFetch = 2, // on creation the encode ability, then fetch
    PageUnInitThenFetch = 3, // forget the loaded channels, then fetch
};

// Builds a page as (window, code); null when it cannot be built.
using ConfPageCreator = CConfigureBase *(*)(QWidget *window, int code);
// Hands a newly built page the window's encode ability.
using ConfEncodeCapsSetter = void (*)(CConfigureBase *page, const unsigned char *encodeAbility);

// The configuration window of one device: the navigation on the left, one
// page at a time on the right. Every record goes through the host's get and
// set callbacks. GUI thread.
class ConfigureWidget : public QWidget {
    Q_OBJECT
public:
    explicit ConfigureWidget(QWidget *parent = nullptr);
    ~ConfigureWidget() override;

    static void SetCallbackFunc(void *getParam, void *setParam, unsigned long user);
    static void SetCancelFunc(void *cancel);
    // A read through the host's get callback; -1 without one. Pages read
    // their records through CConfigureBase, which notes what was read.
    static int HostGet(long code, int channel, void *input, void *output, unsigned long length = 0);
    // Ends the host calls other threads of the library are waiting in.
    static void HostCancelOtherThreads();

    // Reads the selected device's summary, abilities, encode ability and
    // general record, then rebuilds the navigation. True when the general
    // record was read.
    bool Refresh();
    void InitUi();
    // Forgets the shown page and deletes every page.
    void ClearWidget();

    // Replaces the page class of a factory row; the previous creator. Tests only.
    static ConfPageCreator SetPageCreatorForTest(int code, ConfPageCreator creator);

    // The device summary as int32 values (index 0 to 8); the counts of
    // indexes 0 to 4 held to 0 to kSummaryCountMax.
    int SummaryValue(int index) const;
    static constexpr int kSummaryLastCount = 4;
    static constexpr int kSummaryCountMax = 0xFFFF;
    const unsigned char *DevAbility() const { return m_devAbility; }
    const unsigned char *GeneralRecord() const { return m_generalRecord; }
    const unsigned char *EncodeAbility() const { return m_encodeAbility; }
    QWidget *ShownPage() const { return m_shownPage; }
    // The group of a type (0-4) once created, else null.
    CConfElasticWnd *Group(int type) const;
    CConfElasticWnd *ExpandedGroup() const { return m_expandedGroup; }
    // The page built for a navigation code, else null.
    CConfigureBase *Page(int code) const;
    QWidget *LeftWidget() const;

public slots:
    // Makes page the shown page; the previous one is hidden, not deleted.
    void slot_ActiveRightWnd(QWidget *page);
    // A group title was pressed: opens it, closing the open one, or closes it.
    void slot_ActiveWnd();
    // The page factory for a navigation button's code.
    void slot_CfgBtnClicked(int code);

private:
    // Writes go through the page base alone, which sends only what was read.
    friend class CConfigureBase;
    static GetParamFunc m_FGetParam;
    static unsigned long m_userParam;
    static SetParamFunc m_FSetParam;
    static CancelFunc m_FCancel;

    void CreateGroup(int type, const char *titleKey);

    std::unique_ptr<Ui_ConfigureWidget> m_ui;
    QVBoxLayout *m_leftLayout = nullptr;
    // Guarded: a page deleted elsewhere is no shown page any more.
    QPointer<QWidget> m_shownPage;
    CConfElasticWnd *m_expandedGroup = nullptr;
    std::array<CConfElasticWnd *, 5> m_groups = {};
    std::array<CLeftCenterBase *, 5> m_panels = {};
    QMap<int, QPointer<CConfigureBase>> m_pages;

    alignas(4) unsigned char m_deviceSummary[kDeviceSummaryBytes] = {};
    unsigned char m_devAbility[kDevAbilityBytes] = {};
    alignas(4) unsigned char m_generalRecord[kGeneralRecordBytes] = {};
    alignas(4) unsigned char m_encodeAbility[kEncodeAbilityBytes] = {};
};

// The library's one window, null when none exists.
extern ConfigureWidget *g_configWidget;

} // namespace wdconf
