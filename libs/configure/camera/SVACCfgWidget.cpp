/*
 * Edits one channel's SVAC record on a settings form and uses the device's encode data to decide
 * what that channel may offer. The constructor taking a code builds the form, fills the lists,
 * then ties the controls straight to bytes of m_record, the buffer m_pParam gives to the base
 * class. Picking a channel sets m_nSelChannel, binds again and starts a new read, in that order.
 * The feature buttons only switch their dependent controls, while the region dialog works on a
 * copy of the record's region entries.
 */
#include "SVACCfgWidget.h"

#include "ui_SVACCfgWidget.h"

#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "PageHelpers.h"
#include "SVACAreaSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace wdconf {
namespace {

// Record offsets of the fields the page binds.
constexpr int kSvacPasswordEnableAt = 1;
constexpr int kSvacPicLevelAt = 2;
constexpr int kSvacRoiEnableAt = 4;
constexpr int kSvacRoiQpLevelAt = 6;
constexpr int kSvacSvcEnableAt = 136;
constexpr int kSvacRcModeAt = 137;
constexpr int kSvacBackgroundSkipAt = 138;
constexpr int kSvacBaseLayerQualityAt = 140;
constexpr int kSvacExtInfoEnableAt = 172;
constexpr int kSvacTimeExtInfoAt = 173;
constexpr int kSvacMonitorExtInfoAt = 174;

constexpr int kSvacEncodeBytes = kSvacEncodeEntryBytes * kSvacEncodeChannels;
// Index 10 is the 1920 x 1080 row of the table below. InitCtrl compares the channel's raw index
// with it, not the picture size, which PictureSize gives as 1920 x 1072.
constexpr int kSvacSvcOffResolution = 10;

struct SvacPictureRow {
    int palWidth, palHeight, ntscWidth, ntscHeight;
};

// Indexed by the device's resolution number, so the order of the rows is fixed. PictureSize
// overrides rows 9 and 10 and refuses the empty rows 18 and 19.
constexpr SvacPictureRow kSvacPictureRows[kSvacPictureSizes] = {
    {704, 576, 704, 480},   {704, 288, 704, 240},   {352, 576, 352, 480},   {352, 288, 352, 240},
    {176, 144, 176, 120},   {640, 480, 640, 480},   {320, 240, 320, 240},   {480, 480, 480, 480},
    {160, 128, 160, 128},   {1280, 720, 1280, 720}, {1920, 1080, 1920, 1080}, {800, 592, 800, 592},
    {1024, 768, 1024, 768}, {1280, 800, 1280, 800}, {1280, 1024, 1280, 1024}, {1600, 1024, 1600, 1024},
    {1600, 1200, 1600, 1200}, {1920, 1200, 1920, 1200}, {0, 0, 0, 0},     {0, 0, 0, 0},
};

// QT_TR_NOOP only marks the keys for the translation tools; the lookup happens in InitUi through
// ConfTrList, so these arrays can exist before a translator is installed.
const char *const kSvacLevelKeys[] = {QT_TR_NOOP("Config.LevelNormal"), QT_TR_NOOP("Config.LevelMiddle"),
                                      QT_TR_NOOP("Config.LevelGood"), QT_TR_NOOP("Config.LevelVGood")};
const char *const kSvacRateKeys[] = {QT_TR_NOOP("Config.RCModeA"), QT_TR_NOOP("Config.RCModeB"),
                                     QT_TR_NOOP("Config.RCModeC"), QT_TR_NOOP("Config.RCModeD")};
// Runs the other way from kSvacLevelKeys: here position 0 is good and 1 is normal, so the two
// lists cannot be merged.
const char *const kSvacPicLevelKeys[] = {QT_TR_NOOP("Config.LevelGood"), QT_TR_NOOP("Config.LevelNormal")};

} // namespace

CSVACCfgWidget::CSVACCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CSVACCfgWidget>()), m_encode(kSvacEncodeBytes, 0)
{
    m_ui->setupUi(this);
}

CSVACCfgWidget::CSVACCfgWidget(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CSVACCfgWidget>()), m_encode(kSvacEncodeBytes, 0)
{
    // The order matters: InitUi needs the widgets from setupUi and fills the lists, InitData
    // points m_pParam at the cleared record, and InitCtrl then binds filled controls and looks at
    // the encode data InitUi read.
    m_nCmd = code;
    m_ui->setupUi(this);
    InitUi();
    InitData();
    InitCtrl();
    connect(m_ui->m_cmbChannel, qOverload<int>(&QComboBox::activated), this,
            &CSVACCfgWidget::slot_acitveChannel);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
}

// Defined here, where the Ui class is complete: unique_ptr must see the full type to delete it,
// and the header only forward-declares it.
CSVACCfgWidget::~CSVACCfgWidget() = default;

void CSVACCfgWidget::InitData()
{
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

void CSVACCfgWidget::Translate()
{
    m_ui->m_lbChannel->setText(ConfTr("Config.Channel"));
    m_ui->m_lbPicLevel->setText(ConfTr("Config.PicLevel"));
    m_ui->m_btnROI->setText(ConfTr("Config.EnableROI"));
    m_ui->m_lbROIQual->setText(ConfTr("Config.ROIQual"));
    m_ui->m_lbRateControl->setText(ConfTr("Config.RcControl"));
    m_ui->m_ckEnableBackOver->setText(ConfTr("Config.BackGroundJump"));
    m_ui->m_btnROISet->setText(ConfTr("Config.ROISet"));
    m_ui->m_btnSVC->setText(ConfTr("Config.EnableSVAC"));
    m_ui->m_ckEnableBackOver_2->setText(ConfTr("Config.BackGroundJump"));
    m_ui->m_lbBaseQual->setText(ConfTr("Config.BaseLayerQual"));
    m_ui->m_btnExternInfo->setText(ConfTr("Config.EnableExternInfo"));
    m_ui->m_ckTimeInfo->setText(ConfTr("Config.TimeExternInfo"));
    m_ui->m_ckMnitorInfo->setText(ConfTr("Config.MonitorExternInfo"));
    m_ui->m_btnPassword->setText(ConfTr("Config.EnablePassword"));
    m_ui->m_lbPassword->setText(ConfTr("Config.PassWord"));
    m_ui->m_btnAuthenticate->setText(ConfTr("Config.EnableAutherticate"));
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
    m_ui->m_group1->setTitle(ConfTr("Config.SVACFeatureROI"));
    m_ui->m_group2->setTitle(ConfTr("Config.SVACFeatureSVC"));
    m_ui->m_group3->setTitle(ConfTr("Config.SVACFeatureExtension"));
    m_ui->m_group4->setTitle(ConfTr("Config.SVACFeatureEncryption"));
    m_ui->m_group5->setTitle(ConfTr("Config.SVACFeatureAuthentication"));
}

void CSVACCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.SVACCfg"));
    verticalLayout->addWidget(m_ui->widget);
    Translate();
    m_ui->m_lbRateControl->hide();
    m_ui->m_cmbRateControl->hide();
    m_ui->m_ckEnableBackOver_2->hide();

    m_ui->m_cmbChannel->clear();
    // The device's count, within the channels a record can name.
    const int channels = std::clamp(g_configWidget ? g_configWidget->SummaryValue(0) : 0, 0, kSvacEncodeChannels);
    const QString channelText = ConfTr("Channel");
    for (int i = 0; i < channels; ++i)
        m_ui->m_cmbChannel->addItem(QStringLiteral("%1%2").arg(channelText).arg(i + 1), i);
    // On an empty list this selects nothing, yet m_nSelChannel is still 0; the read and save slots
    // therefore test the list's count, not the index.
    m_ui->m_cmbChannel->setCurrentIndex(0);
    m_nSelChannel = 0;

    // Both reads are one-off and their results ignored: a failed read leaves
    // zeros, that is no SVAC stream, resolution 0 and PAL.
    std::fill(m_encode.begin(), m_encode.end(), 0);
    alignas(4) unsigned char general[kGeneralRecordBytes] = {};
    ConfigureWidget::HostGet(CFG_ENCODE, -1, nullptr, m_encode.data());
    ConfigureWidget::HostGet(CFG_GENERAL, -1, nullptr, general);
    m_nVideoStandard = general[kSvacVideoStandardAt];

    static const unsigned long levels[] = {0, 1, 2, 3};
    InitComBox(ConfControlId(m_ui->m_cmbRegionQpLevel), ConfTrList(kSvacLevelKeys, 4), 4, 0, levels);
    InitComBox(ConfControlId(m_ui->m_cmbBaseQual), ConfTrList(kSvacLevelKeys, 4), 4, 0, levels);
    InitComBox(ConfControlId(m_ui->m_cmbRateControl), ConfTrList(kSvacRateKeys, 4), 4, 0, levels);
    InitComBox(ConfControlId(m_ui->m_cmbPicLevel), ConfTrList(kSvacPicLevelKeys, 2), 2, 0, levels);

    for (QPushButton *button : {m_ui->m_btnAuthenticate, m_ui->m_btnPassword, m_ui->m_btnROI, m_ui->m_btnSVC,
                                m_ui->m_btnExternInfo})
        button->setCheckable(true);
    ConfMaskEdit(m_ui->m_edPassword);
    ConfLimitToField(m_ui->m_edPassword, kSvacPasswordBytes);

    // clicked comes from the user and not from setChecked, so filling the buttons from a record
    // does not run these slots. Running InitUi twice would connect each slot twice.
    connect(m_ui->m_btnROI, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnCheckROI);
    connect(m_ui->m_btnSVC, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnCheckBSvac);
    connect(m_ui->m_btnExternInfo, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnCheckExCode);
    connect(m_ui->m_btnAuthenticate, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnAuth);
    connect(m_ui->m_btnROISet, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnAreSet);
    connect(m_ui->m_btnPassword, &QPushButton::clicked, this, &CSVACCfgWidget::slot_onBtnCheckPsword);
}

// The outputs are left alone on failure, so callers set them first. Channel 3 starts at byte 3 x
// 396 = 1188, which puts its compression at 1188 and its resolution at 1192.
bool CSVACCfgWidget::ChannelStream(int channel, int &compression, int &resolution) const
{
    if (channel < 0 || channel >= kSvacEncodeChannels)
        return false;
    const unsigned char *entry = m_encode.data() + size_t(channel) * kSvacEncodeEntryBytes;
    compression = ConfLoad<std::int32_t>(entry);
    resolution = ConfLoad<std::int32_t>(entry + 4);
    return true;
}

// Index 0 is a usable size, so a cleared encode entry counts as 704 x 576 under PAL. A standard
// other than 1 is read as PAL: index 3 gives 352 x 240 for 1 and 352 x 288 otherwise.
QSize CSVACCfgWidget::PictureSize(int resolution, int videoStandard)
{
    // QSize() is -1 x -1, which isValid() rejects. The 0 x 0 of the table's last rows would pass
    // that test, so the index has to be stopped before them.
    if (resolution < 0 || resolution > kSvacLastUsableResolution)
        return QSize();
    // The two HD sizes are given in whole 16-pixel rows.
    if (resolution == 9)
        return QSize(1280, 704);
    if (resolution == 10)
        return QSize(1920, 1072);
    const SvacPictureRow &row = kSvacPictureRows[resolution];
    return videoStandard == 1 ? QSize(row.ntscWidth, row.ntscHeight) : QSize(row.palWidth, row.palHeight);
}

void CSVACCfgWidget::InitCtrl()
{
    const auto bind = [this](QWidget *control, int kind, int offset) {
        AddCtrXType(ConfControlId(control), kind, m_record + offset, XT_INT8, 0, nullptr, 0, nullptr, 0);
    };
    bind(m_ui->m_cmbPicLevel, XC_COMBO_DATA, kSvacPicLevelAt);
    bind(m_ui->m_btnROI, XC_BUTTON, kSvacRoiEnableAt);
    bind(m_ui->m_cmbRegionQpLevel, XC_COMBO_DATA, kSvacRoiQpLevelAt);
    bind(m_ui->m_btnSVC, XC_BUTTON, kSvacSvcEnableAt);
    bind(m_ui->m_ckEnableBackOver, XC_CHECKBOX, kSvacBackgroundSkipAt);
    bind(m_ui->m_cmbRateControl, XC_COMBO_DATA, kSvacRcModeAt);
    bind(m_ui->m_cmbBaseQual, XC_COMBO_DATA, kSvacBaseLayerQualityAt);
    bind(m_ui->m_btnExternInfo, XC_BUTTON, kSvacExtInfoEnableAt);
    bind(m_ui->m_ckTimeInfo, XC_CHECKBOX, kSvacTimeExtInfoAt);
    bind(m_ui->m_ckMnitorInfo, XC_CHECKBOX, kSvacMonitorExtInfoAt);
    bind(m_ui->m_btnPassword, XC_BUTTON, kSvacPasswordEnableAt);
    AddCtrXType(ConfControlId(m_ui->m_edPassword), XC_LINEEDIT, m_record + kSvacPasswordAt, XT_TEXT,
                kSvacPasswordBytes, nullptr, 0, nullptr, 0);

    // These come from the record, not from the buttons. On the first run, just after InitData,
    // they are false and the dependent controls start disabled.
    const bool roi = m_record[kSvacRoiEnableAt] != 0;
    const bool svc = m_record[kSvacSvcEnableAt] != 0;
    const bool ext = m_record[kSvacExtInfoEnableAt] != 0;
    const bool pw = m_record[kSvacPasswordEnableAt] != 0;
    m_ui->m_ckEnableBackOver->setEnabled(roi);
    m_ui->m_cmbRegionQpLevel->setEnabled(roi);
    m_ui->m_btnROISet->setEnabled(roi);
    m_ui->m_cmbRateControl->setEnabled(roi && svc);
    m_ui->m_ckEnableBackOver_2->setEnabled(roi && svc);
    m_ui->m_cmbBaseQual->setEnabled(svc);
    m_ui->m_ckTimeInfo->setEnabled(ext);
    m_ui->m_ckMnitorInfo->setEnabled(ext);
    m_ui->m_edPassword->setEnabled(pw);

    // SVC is off for an SVAC main stream at 1920 x 1080; the channel list
    // shares the button, so another channel gets it back.
    int compression = 0, resolution = 0;
    // Needs both compression 8 and index 10. A failed encode read leaves 0 and 0, so the button
    // then stays available.
    const bool svcOff = ChannelStream(m_nSelChannel, compression, resolution) &&
                        compression == kSvacCompressionSvac && resolution == kSvacSvcOffResolution;
    m_ui->m_btnSVC->setEnabled(!svcOff);
    if (svcOff)
        m_ui->m_btnSVC->setChecked(false);
}

// Without channels the base read is skipped. nType 1, which a refresh sends, gives the notice each
// time, and 0 gives it only while nothing is loaded. The signal goes out with or without a notice.
void CSVACCfgWidget::slot_GetDevConfig(int nType)
{
    if (m_ui->m_cmbChannel->count() > 0) {
        CConfigureBase::slot_GetDevConfig(nType);
        return;
    }
    if (nType == 1 || (nType == 0 && !m_bLoaded))
        ConfNotice(QT_TR_NOOP("Config.tip.The device has no channel"));
    emit sig_ActiveRightWnd(this);
}

void CSVACCfgWidget::slot_GetDevConfig()
{
    // Runs again because the SVC button's availability depends on m_nSelChannel, which may have
    // just changed.
    InitCtrl();
    slot_GetDevConfig(1);
}

void CSVACCfgWidget::slot_SetDevConfig()
{
    if (m_ui->m_cmbChannel->count() == 0) {
        ConfNotice(QT_TR_NOOP("Config.tip.The device has no channel"));
        return;
    }
    CConfigureBase::slot_SetDevConfig();
}

void CSVACCfgWidget::slot_acitveChannel(int index)
{
    if (index < 0 || index >= m_ui->m_cmbChannel->count())
        return;
    // Set before the read, because InitCtrl looks up this channel's stream. The page has one
    // record buffer, so unsaved edits of the channel being left have no place of their own.
    m_nSelChannel = index;
    slot_GetDevConfig();
}

void CSVACCfgWidget::slot_onBtnCheckROI()
{
    const bool roi = m_ui->m_btnROI->isChecked();
    const bool svc = m_ui->m_btnSVC->isChecked();
    // Needs ROI on and SVC off; slot_onBtnCheckBSvac repeats the test, since either button can
    // change the answer.
    m_ui->m_ckEnableBackOver->setEnabled(roi && !svc);
    m_ui->m_cmbRegionQpLevel->setEnabled(roi);
    m_ui->m_btnROISet->setEnabled(roi);
    m_ui->m_lbRateControl->setEnabled(roi && svc);
    m_ui->m_ckEnableBackOver_2->setEnabled(roi && svc);
}

void CSVACCfgWidget::slot_onBtnCheckBSvac()
{
    const bool roi = m_ui->m_btnROI->isChecked();
    const bool svc = m_ui->m_btnSVC->isChecked();
    m_ui->m_cmbRateControl->setEnabled(roi && svc);
    m_ui->m_cmbBaseQual->setEnabled(svc);
    m_ui->m_ckEnableBackOver->setEnabled(roi && !svc);
}

void CSVACCfgWidget::slot_onBtnCheckExCode()
{
    const bool ext = m_ui->m_btnExternInfo->isChecked();
    m_ui->m_ckMnitorInfo->setEnabled(ext);
    m_ui->m_ckTimeInfo->setEnabled(ext);
    // Clears both options with their parent, so they are not left checked while disabled.
    // Switching the parent back on does not restore them.
    if (!ext) {
        m_ui->m_ckMnitorInfo->setChecked(false);
        m_ui->m_ckTimeInfo->setChecked(false);
    }
}

void CSVACCfgWidget::slot_onBtnCheckPsword()
{
    m_ui->m_edPassword->setEnabled(m_ui->m_btnPassword->isChecked());
}

void CSVACCfgWidget::slot_onBtnAuth()
{
    // Nothing on the device carries it yet.
    (void)m_ui->m_btnAuthenticate->isChecked();
}

void CSVACCfgWidget::slot_onBtnAreSet()
{
    if (m_nSelChannel < 0 || m_nSelChannel >= kSvacEncodeChannels)
        return;
    int compression = 0, resolution = 0;
    ChannelStream(m_nSelChannel, compression, resolution);
    const QSize picture = PictureSize(resolution, m_nVideoStandard);
    if (!picture.isValid()) {
        ConfNotice(QT_TR_NOOP("Config.tip.ROIResolutionUnknown"));
        return;
    }
    CSVACAreaSetDlg dialog;
    dialog.m_nPicWidth = picture.width();
    dialog.m_nPicHeight = picture.height();
    // The entries go in as raw bytes, 4 x 20 = 80 from offset 8, which relies on the asserted size
    // of SvacRegionEntry. Picture size and entries must be in place before ChangeDlgSet uses them.
    std::memcpy(dialog.m_regions, m_record + kSvacRegionsAt, kSvacRegionBytes);
    dialog.ChangeDlgSet();
    const QRect page = geometry();
    dialog.move((page.left() + page.right()) / 2, (page.top() + page.bottom()) / 2);
    // Any other result drops the dialog's copy. OK changes only the page's record; nothing is sent
    // here, so the regions still need a save.
    if (ConfModalRunner().Exec(dialog) == QDialog::Accepted)
        std::memcpy(m_record + kSvacRegionsAt, dialog.m_regions, kSvacRegionBytes);
}

} // namespace wdconf
