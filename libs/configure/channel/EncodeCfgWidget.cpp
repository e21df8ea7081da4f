/*
 * Shows and edits the main and sub stream settings of up to 32 channels, with one extra list item
 * that stands for all of them. setEncodeCaps stores the device's limits and rebuilds the form;
 * NormalStructToWinData and AllStructToWinData work out the computing power and bit rate left
 * over, and StructToWinData offers only choices within them. A change by the operator goes into
 * the record Edited returns, and ReShow then refills the lists. m_bShowing is set during a refill,
 * so signals from the controls start no second one. SetWndToParam reads the controls back into the
 * records.
 */
#include "EncodeCfgWidget.h"

#include "ui_EncodeCfgWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <limits>

namespace wdconf {

// Bit rates at the full frame rate Cap(), one row per resolution in the order of
// kEncResolutionRows and one column per quality, worst first. Each row rises from left to right,
// which SelectBitRate relies on when it takes the first item that is large enough. ProposedRate
// scales the values to other frame rates.
const int STREAM_CODE_VALUE[kEncResolutions][kEncQualities] = {
    {512, 768, 1024, 1536, 2048, 2560},   {384, 512, 768, 1024, 1536, 2048},  {384, 512, 768, 1024, 1536, 2048},
    {64, 192, 384, 512, 768, 1024},       {64, 128, 192, 384, 448, 512},      {512, 768, 896, 1280, 1536, 2048},
    {256, 384, 512, 640, 768, 1024},      {512, 768, 896, 1280, 1536, 2048},  {64, 128, 192, 384, 448, 512},
    {64, 128, 256, 448, 512, 768},        {896, 1024, 1536, 2048, 3072, 4096}, {1024, 1536, 2048, 2560, 3072, 4096},
    {1024, 1536, 2048, 3072, 4096, 5120}, {1024, 2048, 3072, 4096, 6144, 8192}, {1024, 2048, 3072, 4096, 6144, 8192},
    {640, 1024, 1536, 2048, 3072, 4096},  {640, 1024, 1536, 2048, 3072, 4096}, {640, 1024, 1536, 2048, 3072, 4096},
    {720, 1024, 1536, 2048, 3072, 5120},
};

namespace {

// Stream numbers: they index both the streams of a record and m_ctrls.
constexpr int kEncMain = 0;
constexpr int kEncSub = 1;
// The general record's video standard: non-zero NTSC.
constexpr int kEncVideoStandardOffset = 116;
// Resolutions 10 to 18 let a sub stream use D1, HD1, CIF and QCIF.
constexpr std::uint32_t kEncHighCompanions = 27;

// The names and pixel counts of one resolution under both video standards. companions has one bit
// per resolution index that a sub stream may use beside this main resolution: 24 sets bits 3 and
// 4, so a CIF main stream allows CIF and QCIF.
struct SEncResolutionRow {
    const char *ntsc;
    const char *pal;
    qint64 ntscPixels;
    qint64 palPixels;
    std::uint32_t companions;
};

// A row's position is the resolution number held in the records and the bit number in all the
// masks, so rows must not be moved. The power sums use the pixel columns, not the labels.
const SEncResolutionRow kEncResolutionRows[kEncResolutions] = {
    {"D1(704x480)", "D1(704x576)", 337920, 405504, 27},
    {"HD1(704x240)", "HD1(704x288)", 168960, 202752, 26},
    {"BCIF(720x240)", "BCIF(720x288)", 172800, 207360, 28},
    {"CIF(352x240)", "CIF(352x288)", 84480, 101376, 24},
    {"QCIF(176x120)", "QCIF(176x144)", 21120, 25344, 16},
    {"VGA(640x480)", "VGA(640x480)", 307200, 307200, 96},
    {"QVGA(320x240)", "QVGA(320x240)", 76800, 76800, 64},
    {"SVCD(480x480)", "SVCD(480x480)", 230400, 230400, 128},
    {"QQVGA(160x128)", "QQVGA(160x128)", 20480, 20480, 256},
    {"ND1(240x192)", "ND1(240x192)", 46080, 46080, 512},
    {"960H(960x576)", "960H(960x576)", 534528, 534528, kEncHighCompanions},
    {"720(1280x720)", "720(1280x720)", 921600, 921600, kEncHighCompanions},
    {"1.3M(1280x960)", "1.3M(1280x960)", 1228800, 1228800, kEncHighCompanions},
    {"UXGA(1600x1200)", "UXGA(1600x1200)", 1920000, 1920000, kEncHighCompanions},
    {"1080P(1920x1080)", "1080P(1920x1080)", 2073600, 2073600, kEncHighCompanions},
    {"WUXGA(1920x1200)", "WUXGA(1920x1200)", 2304000, 2304000, kEncHighCompanions},
    {"2.5M(1872x1408)", "2.5M(1872x1408)", 2635776, 2635776, kEncHighCompanions},
    {"3M(2048*1536)", "3M(2048x1536)", 3145728, 3145728, kEncHighCompanions},
    {"5M(3744x1408)", "5M(3744x1408)", 5271552, 5271552, kEncHighCompanions},
};

const char *const kEncQualityKeys[kEncQualities] = {
    QT_TR_NOOP("Config.Enc.Worst"), QT_TR_NOOP("Config.Enc.Worse"),  QT_TR_NOOP("Config.Enc.General"),
    QT_TR_NOOP("Config.Enc.Good"),  QT_TR_NOOP("Config.Enc.Better"), QT_TR_NOOP("Config.Enc.Best"),
};

// Selects the first item whose data equals value; false when none does.
bool EncSelectData(QComboBox *list, int value)
{
    const int index = list->findData(value);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

} // namespace

CEncodeCfgWidget::CEncodeCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CEncodeCfgWidget>())
{
    m_ui->setupUi(this);
}

// Puts each stream's controls into one m_ctrls entry, so the rest of the page handles both streams
// with the same code.
CEncodeCfgWidget::CEncodeCfgWidget(QWidget *parent, int code) : CEncodeCfgWidget(parent)
{
    m_nCmd = code;
    m_pParam = m_records;
    m_ctrls[kEncMain] = {m_ui->m_cmbEncodeType,  m_ui->m_cmbFramesize,   m_ui->m_cmbFps,
                         m_ui->m_cmbMainControl, m_ui->m_cmbMainQuality, m_ui->m_cmbBitRate,
                         m_ui->m_editISecond,    m_ui->m_ckVideo,        m_ui->m_ckAudio};
    m_ctrls[kEncSub] = {m_ui->m_cmbSubStream,  m_ui->m_cmbFramesize_2, m_ui->m_cmbFps_2,
                        m_ui->m_cmbSubControl, m_ui->m_cmbSubQuality,  m_ui->m_cmbBitRate_2,
                        m_ui->m_editISecond_2, m_ui->m_ckVideo_2,      m_ui->m_ckAudio_2};
    auto *validator = new CIntValidator(1, 1000, this);
    m_ui->m_editISecond->setValidator(validator);
    m_ui->m_editISecond_2->setValidator(validator);
    InitResData();

    // A list's activated signal comes only from the operator, so refilling lists in code does not
    // call these slots. stateChanged of the check boxes also fires on setChecked, which is why
    // m_bShowing is needed.
    const auto activated = qOverload<int>(&QComboBox::activated);
    connect(m_ui->m_cmbChannel, activated, this, &CEncodeCfgWidget::slot_acitveChannel);
    connect(m_ui->m_cmbFramesize, activated, this, &CEncodeCfgWidget::slot_activeMainFramesize);
    connect(m_ui->m_cmbFramesize_2, activated, this, &CEncodeCfgWidget::slot_activeSubFramesize);
    connect(m_ui->m_cmbFps, activated, this, &CEncodeCfgWidget::slot_activeMainFPS);
    connect(m_ui->m_cmbFps_2, activated, this, &CEncodeCfgWidget::slot_activeSubFPS);
    connect(m_ui->m_cmbMainControl, activated, this, &CEncodeCfgWidget::slot_acitveMainBitControl);
    connect(m_ui->m_cmbSubControl, activated, this, &CEncodeCfgWidget::slot_acitveSubBitControl);
    connect(m_ui->m_cmbMainQuality, activated, this, &CEncodeCfgWidget::slot_acitveMainQuality);
    connect(m_ui->m_cmbSubQuality, activated, this, &CEncodeCfgWidget::slot_acitveSubQuality);
    connect(m_ui->m_cmbBitRate, activated, this, &CEncodeCfgWidget::slot_acitveMainBitRate);
    connect(m_ui->m_cmbBitRate_2, activated, this, &CEncodeCfgWidget::slot_acitveSubBitRate);
    connect(m_ui->m_ckVideo_2, &QCheckBox::stateChanged, this, &CEncodeCfgWidget::slot_checkedSubVideo);
    connect(m_ui->m_ckAudio, &QCheckBox::stateChanged, this, &CEncodeCfgWidget::slot_checkedMainAudio);
    connect(m_ui->m_ckAudio_2, &QCheckBox::stateChanged, this, &CEncodeCfgWidget::slot_checkedSubAudio);
    connect(m_ui->m_btnSave, &QPushButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QPushButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui->m_btnCopy, &QPushButton::clicked, this, &CEncodeCfgWidget::slot_Copy);
    connect(m_ui->m_btnPaste, &QPushButton::clicked, this, &CEncodeCfgWidget::slot_Paste);
}

CEncodeCfgWidget::~CEncodeCfgWidget() = default;

// The ability goes in first because InitUi builds the form around it. The records are cleared, and
// the next UpdatePages starts at the first channel.
void CEncodeCfgWidget::setEncodeCaps(RQ_SDK_CONFIG_EncodeAbility ability)
{
    m_ability = ability;
    InitUi();
    std::memset(m_records, 0, sizeof m_records);
    m_pParam = m_records;
    m_bSelectFirst = true;
}

void CEncodeCfgWidget::Translate()
{
    ConfSetTexts({
        {m_ui->m_lbChannel, QT_TR_NOOP("Config.Enc.Channel")},
        {m_ui->m_lbEncodeType, QT_TR_NOOP("Config.Enc.EncType")},
        {m_ui->m_lbSubStream, QT_TR_NOOP("Config.Enc.EncType")},
        {m_ui->m_lbFrameRate, QT_TR_NOOP("Config.Enc.FramRate")},
        {m_ui->m_lbFrameRate_2, QT_TR_NOOP("Config.Enc.FramRate")},
        {m_ui->m_lbFps, QT_TR_NOOP("Config.Enc.Fps")},
        {m_ui->m_lbFps_2, QT_TR_NOOP("Config.Enc.Fps")},
        {m_ui->m_lbIsecond, QT_TR_NOOP("Config.Enc.Iframe")},
        {m_ui->m_lbIsecond_2, QT_TR_NOOP("Config.Enc.Iframe")},
        {m_ui->m_lbBitRate, QT_TR_NOOP("Config.Enc.BitRate")},
        {m_ui->m_lbBitRate_2, QT_TR_NOOP("Config.Enc.BitRate")},
        {m_ui->m_lmaincontrol, QT_TR_NOOP("Config.BitControl")},
        {m_ui->m_lsubcontrol, QT_TR_NOOP("Config.BitControl")},
        {m_ui->m_lmainquality, QT_TR_NOOP("Config.Quality")},
        {m_ui->m_lsubquality, QT_TR_NOOP("Config.Quality")},
        {m_ui->m_ckVideo, QT_TR_NOOP("Config.Video")},
        {m_ui->m_ckVideo_2, QT_TR_NOOP("Config.Video")},
        {m_ui->m_ckAudio, QT_TR_NOOP("Config.Audio")},
        {m_ui->m_ckAudio_2, QT_TR_NOOP("Config.Audio")},
        {m_ui->m_btnCopy, QT_TR_NOOP("Config.Copy")},
        {m_ui->m_btnPaste, QT_TR_NOOP("Config.Paste")},
        {m_ui->m_btnRefresh, QT_TR_NOOP("Config.Refresh")},
        {m_ui->m_btnSave, QT_TR_NOOP("Config.Save")},
    });
}

void CEncodeCfgWidget::InitUi()
{
    InitFormPage(QT_TR_NOOP("Config.EncodeCfg"), m_ui->widget);
    m_ui->m_ckVideo->setEnabled(false);
    m_ui->m_cmbChannel->clear();
    // Asks the host for the ability once more, into the same struct that setEncodeCaps has just
    // filled.
    ConfigureWidget::HostGet(CFG_ABILITY, 2, nullptr, &m_ability);

    // The records hold 32 channels.
    m_nChannels = std::clamp(LocalChannels(), 0, kEncChannels);
    // The item behind the last channel, at index m_nChannels, stands for all channels; AllSelected
    // and slot_acitveChannel test for that index.
    AddChannelItems(m_ui->m_cmbChannel, m_nChannels, true);
    m_ui->m_cmbChannel->setCurrentIndex(0);
    m_nLastShown = 0;
    m_nSelChannel = m_nChannels;
    m_nAudioChannels = g_configWidget ? g_configWidget->SummaryValue(3) : 0;

    for (const SStreamCtrls &ctrls : m_ctrls) {
        ctrls.type->clear();
        ctrls.type->addItem(ConfTr("H264"), 7);
        ctrls.type->setCurrentIndex(0);
        ctrls.fps->clear();
        ctrls.control->clear();
        // The item order matters: WinDataToStruct and SelchangeComboBitcontrol store the index
        // itself, 0 for constant and 1 for variable bit rate.
        ctrls.control->addItem(ConfTr("Config.Enc.CBR"), 0);
        ctrls.control->addItem(ConfTr("Config.Enc.VBR"), 1);
    }
    InitResData();
    for (const SStreamCtrls &ctrls : m_ctrls) {
        ctrls.quality->clear();
        // Qualities count from 1 in the records and from 0 in the list and the rate table, so each
        // item's data is its index plus one.
        for (int q = 0; q < kEncQualities; ++q)
            ctrls.quality->addItem(ConfTr(kEncQualityKeys[q]), q + 1);
    }
    // The casts give the braced list one element type; mixed widget types would not compile.
    for (QWidget *sub :
         {static_cast<QWidget *>(m_ui->m_lbSubStream), static_cast<QWidget *>(m_ui->m_cmbSubStream),
          static_cast<QWidget *>(m_ui->m_lbFrameRate_2), static_cast<QWidget *>(m_ui->m_cmbFramesize_2),
          static_cast<QWidget *>(m_ui->m_lbFps_2), static_cast<QWidget *>(m_ui->m_cmbFps_2),
          static_cast<QWidget *>(m_ui->m_lbIsecond_2), static_cast<QWidget *>(m_ui->m_editISecond_2),
          static_cast<QWidget *>(m_ui->m_lbBitRate_2), static_cast<QWidget *>(m_ui->m_cmbBitRate_2),
          static_cast<QWidget *>(m_ui->m_lsubcontrol), static_cast<QWidget *>(m_ui->m_cmbSubControl),
          static_cast<QWidget *>(m_ui->m_lsubquality), static_cast<QWidget *>(m_ui->m_cmbSubQuality),
          static_cast<QWidget *>(m_ui->m_ckVideo_2), static_cast<QWidget *>(m_ui->m_ckAudio_2)})
        sub->setVisible(true);
}

// Picks the names and pixel counts for the device's video standard, PAL when there is no
// configuration window. SetParamToWnd calls it each time, so a changed standard takes effect at
// the next display.
void CEncodeCfgWidget::InitResData()
{
    std::int32_t standard = 0;
    if (g_configWidget)
        std::memcpy(&standard, g_configWidget->GeneralRecord() + kEncVideoStandardOffset, sizeof standard);
    m_bNtsc = standard != 0;
    for (int i = 0; i < kEncResolutions; ++i) {
        const SEncResolutionRow &row = kEncResolutionRows[i];
        m_resolutions[i] = {QLatin1String(m_bNtsc ? row.ntsc : row.pal), m_bNtsc ? row.ntscPixels : row.palPixels,
                            row.companions};
    }
}

qint64 CEncodeCfgWidget::Pixels(int resolution) const
{
    // A number outside the table counts as 0 pixels and so uses no power.
    return resolution >= 0 && resolution < kEncResolutions ? m_resolutions[resolution].pixels : 0;
}

// Power is pixels times frames per second: CIF under PAL at 25 frames takes 101376 * 25 = 2534400.
// A stream without video takes none.
qint64 CEncodeCfgWidget::Use(const RQ_CONFIG_ENCODE &record, int stream) const
{
    const RQ_MEDIA_FORMAT_2 &s = record.stream[stream];
    return s.video ? Pixels(s.resolution) * s.frameRate : 0;
}

// What the other channels leave over. The channel's own two streams are not taken off, so callers
// subtract the one they are not fitting. The result is negative when the others use more than the
// total.
qint64 CEncodeCfgWidget::FreePower(int channel) const
{
    qint64 free = m_ability.totalPower;
    for (int i = 0; i < m_nChannels; ++i)
        if (i != channel)
            free -= Use(m_records[i], kEncMain) + Use(m_records[i], kEncSub);
    return free;
}

// Works only when the ability asks for equal shares: the power left after the other stream of
// every channel, divided by the channels. With a total of 40550400, four channels and PAL QCIF sub
// streams at 25 frames, each main stream gets (40550400 - 4 * 633600) / 4 = 9504000, enough for D1
// at 23 frames.
bool CEncodeCfgWidget::EvenShare(int stream, qint64 &share) const
{
    if (!m_ability.evenShare || m_nChannels <= 0)
        return false;
    const int other = stream == kEncMain ? kEncSub : kEncMain;
    qint64 left = m_ability.totalPower;
    for (int i = 0; i < m_nChannels; ++i)
        left -= Use(m_records[i], other);
    // Over-used power wraps to a share without limit.
    if (left < 0)
        return false;
    share = left / m_nChannels;
    return true;
}

bool CEncodeCfgWidget::AllSelected() const
{
    // Without channels, index 0 would equal m_nChannels and pass for the all item; the first test
    // prevents that.
    return m_nChannels > 0 && m_ui->m_cmbChannel->currentIndex() == m_nChannels;
}

// Gives a valid record index in every case: no selection gives 0, and the all item gives the last
// channel, so callers that must tell it apart ask AllSelected first.
int CEncodeCfgWidget::ShownChannel() const
{
    return std::clamp(m_ui->m_cmbChannel->currentIndex(), 0,
                      std::max(0, std::min(m_nChannels, kEncChannels) - 1));
}

// The record the slots change. With all channels selected this is m_allRecord, which reaches the
// single records only in SetWndToParam.
RQ_CONFIG_ENCODE &CEncodeCfgWidget::Edited()
{
    return AllSelected() ? m_allRecord : m_records[ShownChannel()];
}

// Gives -1 for a mask without a known resolution; of equal sizes the lower index wins.
int CEncodeCfgWidget::LargestIn(std::uint32_t mask) const
{
    int best = -1;
    for (int i = 0; i < kEncResolutions; ++i)
        if ((mask >> i) & 1u)
            if (best < 0 || m_resolutions[i].pixels > m_resolutions[best].pixels)
                best = i;
    return best;
}

// Scales the table value by frames times interval, plus 10 on both sides. With Cap() at 25, D1 at
// the third quality, 12 frames and an interval of 2 give 1024 * (24 + 10) / (50 + 10) = 580. A
// column of -1, when no quality is selected, gives 0.
int CEncodeCfgWidget::ProposedRate(int resolution, int column, int frameRate, int interval) const
{
    if (resolution < 0 || resolution >= kEncResolutions || column < 0 || column >= kEncQualities)
        return 0;
    const qint64 value = STREAM_CODE_VALUE[resolution][column];
    const qint64 divisor = qint64(Cap()) * interval + 10;
    if (divisor == 0)
        return static_cast<int>(value);
    const qint64 rate = value * (qint64(frameRate) * interval + 10) / divisor;
    return static_cast<int>(std::clamp<qint64>(rate, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int CEncodeCfgWidget::ShownData(QComboBox *list) const
{
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}

// Reads the text and not the data, because the data of a bit rate item is its quality column.
int CEncodeCfgWidget::ShownNumber(QComboBox *list) const
{
    return list->currentIndex() < 0 ? 0 : list->currentText().toInt();
}

// An exact target is selected only when it is listed; otherwise the selection stays. A target that
// need not be exact takes the first item not below it, or the last one: among 64, 192 and 384, a
// target of 200 selects 384.
void CEncodeCfgWidget::SelectBitRate(int stream, qint64 target, bool exact)
{
    QComboBox *list = m_ctrls[stream].bitRate;
    if (list->count() == 0)
        return;
    if (exact) {
        const int index = list->findText(QString::number(target));
        if (index >= 0)
            list->setCurrentIndex(index);
        return;
    }
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).toLongLong() >= target) {
            list->setCurrentIndex(i);
            return;
        }
    list->setCurrentIndex(list->count() - 1);
}

// Fills one stream's controls from the record, offering only what the limits allow. power covers
// both streams of the record, so the other stream's use comes off first. mask counts only when
// deriveMask is false, and ceiling only when hasCeiling is true. The limits are worked out first,
// then resolution, frame rate and bit rate are listed in that order.
void CEncodeCfgWidget::StructToWinData(int channel, RQ_CONFIG_ENCODE &record, int stream, qint64 power,
                                       bool deriveMask, std::uint32_t mask, bool hasCeiling, qint64 ceiling)
{
    const SStreamCtrls &ctrls = m_ctrls[stream];
    const RQ_MEDIA_FORMAT_2 &s = record.stream[stream];
    const RQ_MEDIA_FORMAT_2 &main = record.stream[kEncMain];
    const int c = std::clamp(channel, 0, kEncChannels - 1);
    if (stream == kEncMain) {
        if (deriveMask)
            mask = m_ability.mainResMask[c] ? m_ability.mainResMask[c] : m_ability.defaultResMask;
        power -= Use(record, kEncSub);
    } else {
        if (deriveMask)
            mask = m_ability.subResMask[c] ? m_ability.subResMask[c] : m_ability.defaultResMask;
        // The sub stream depends on the main one: the device's own mask for this main resolution
        // applies when it is not zero, and the companions of the table apply in addition.
        if (main.resolution >= 0 && main.resolution < kEncResolutions) {
            if (const std::uint32_t byMain = m_ability.subResByMain[c][main.resolution])
                mask &= byMain;
            mask &= m_resolutions[main.resolution].companions;
        } else {
            // A main resolution the table lacks leaves the sub stream nothing.
            mask = 0;
        }
        power -= Use(record, kEncMain);
    }
    qint64 share = 0;
    // The equal share can only tighten the limit, except that it also replaces a negative power.
    if (EvenShare(stream, share) && (power < 0 || share < power))
        power = share;
    const bool video = s.video != 0;
    for (QWidget *control : {static_cast<QWidget *>(ctrls.type), static_cast<QWidget *>(ctrls.resolution),
                             static_cast<QWidget *>(ctrls.fps), static_cast<QWidget *>(ctrls.quality),
                             static_cast<QWidget *>(ctrls.iFrame), static_cast<QWidget *>(ctrls.control),
                             static_cast<QWidget *>(ctrls.bitRate)})
        control->setEnabled(video);

    const int r = s.resolution;
    const int f = s.frameRate;
    // A resolution the table lacks ends the work here, and the lists and check boxes keep what
    // they showed before.
    if (r < 0 || r >= kEncResolutions)
        return;
    const int cap = Cap();
    const qint64 pixels = Pixels(r);
    qint64 highestPixels = pixels;
    int highestFps = f;
    int shownResolution = r;
    // With no power left these limits stay at the stored values, so the current setting remains on
    // offer.
    if (power > 0) {
        // The largest pixel count the power still allows.
        highestPixels = 0;
        for (int i = 0; i < kEncResolutions; ++i)
            if (m_resolutions[i].pixels <= power)
                highestPixels = std::max(highestPixels, m_resolutions[i].pixels);
        if (pixels > power) {
            // The stored resolution does not fit: only what fits is offered.
            shownResolution = -1;
            // Takes the lowest resolution number that fits, which need not be the largest picture.
            for (int i = 0; i < kEncResolutions; ++i)
                if (((mask >> i) & 1u) && m_resolutions[i].pixels <= highestPixels) {
                    shownResolution = i;
                    break;
                }
            highestFps = shownResolution < 0 ? 0
                                             : static_cast<int>(std::min<qint64>(power / Pixels(shownResolution), cap));
        } else {
            // With 9504000 left and D1 under PAL, 9504000 / 405504 allows 23 frames.
            highestFps = static_cast<int>(std::min<qint64>(power / pixels, cap));
        }
    }

    // The list skips resolutions, so each item carries its table index as data; the item's
    // position says nothing about the resolution.
    ctrls.resolution->clear();
    for (int i = 0; i < kEncResolutions; ++i)
        if (((mask >> i) & 1u) && m_resolutions[i].pixels <= highestPixels)
            ctrls.resolution->addItem(m_resolutions[i].label, i);
    if (ctrls.resolution->count() > 0) {
        // The first item is the fallback: EncSelectData leaves the selection alone when the shown
        // resolution is not listed.
        ctrls.resolution->setCurrentIndex(0);
        EncSelectData(ctrls.resolution, shownResolution);
    }
    ctrls.fps->clear();
    for (int i = 1; i <= highestFps; ++i)
        ctrls.fps->addItem(QString::number(i), i);
    // The stored frame rate is lowered to the highest one offered. When that is not listed, for
    // example a stored 0, the first item is taken, and an empty list gets no selection.
    ctrls.fps->setCurrentIndex(ctrls.fps->findData(std::min(f, highestFps)) >= 0
                                   ? ctrls.fps->findData(std::min(f, highestFps))
                                   : (ctrls.fps->count() > 0 ? 0 : -1));

    EncSelectData(ctrls.control, s.bitControl);
    EncSelectData(ctrls.quality, s.quality);
    ctrls.iFrame->setText(QString::number(s.iFrame));

    const int fCapped = std::min(f, cap);
    ctrls.bitRate->clear();
    for (int k = 0; k < kEncQualities; ++k) {
        const int value = ProposedRate(r, k, fCapped, s.iFrame);
        // Rates above the ceiling are left out, so the list may hold fewer than six items or none.
        if (!hasCeiling || value <= ceiling)
            ctrls.bitRate->addItem(QString::number(value), k);
    }
    // With a constant rate the stored rate picks the item; with a variable one the quality does.
    // Without a ceiling every computed rate is listed, so the second case can ask for an exact
    // match.
    if (s.bitControl == 0) {
        SelectBitRate(stream, hasCeiling ? std::min<qint64>(s.bitRate, ceiling) : s.bitRate, false);
    } else if (s.quality >= 1 && s.quality <= kEncQualities) {
        const qint64 target = ProposedRate(r, s.quality - 1, fCapped, s.iFrame);
        SelectBitRate(stream, hasCeiling ? std::min(target, ceiling) : target, !hasCeiling);
    }

    // Video is set before audio because the audio slots read the video box as soon as the audio
    // box changes.
    ctrls.video->setChecked(video);
    ctrls.audio->setChecked(video && s.audio);
    // These two override the general enabling above and must come after it: a constant rate opens
    // the bit rate list, a variable one the quality list.
    ctrls.bitRate->setEnabled(video && s.bitControl == 0);
    ctrls.quality->setEnabled(video && s.bitControl == 1);
}

// Shows one channel; naming one stream leaves the other's controls alone. The main stream comes
// first because the sub stream's choices depend on its resolution, which may be lowered here.
void CEncodeCfgWidget::NormalStructToWinData(int channel, int onlyStream)
{
    if (channel < 0 || channel >= std::min(m_nChannels, kEncChannels))
        return;
    RQ_CONFIG_ENCODE &record = m_records[channel];
    if (onlyStream != kEncSub) {
        qint64 power = FreePower(channel);
        // A cap of 0 means that the channel has none of its own.
        if (const std::uint32_t cap = m_ability.mainPowerCap[channel])
            power = std::min<qint64>(power, cap);
        // A stored resolution larger than the largest allowed one is lowered in the record itself.
        // An empty mask gives -1 and changes nothing.
        const int best = LargestIn(m_ability.mainResMask[channel]);
        if (best >= 0 && Pixels(best) < Pixels(record.stream[kEncMain].resolution))
            record.stream[kEncMain].resolution = best;
        // The bit rate budget is shared by the main streams with video: 10000 less three others at
        // 2048 leaves 3856. Sub streams are not counted and get no ceiling.
        qint64 ceiling = m_ability.bitRateBudget;
        for (int i = 0; i < m_nChannels; ++i)
            if (i != channel && m_records[i].stream[kEncMain].video)
                ceiling -= m_records[i].stream[kEncMain].bitRate;
        StructToWinData(channel, record, kEncMain, power, true, 0, true, ceiling);
    }
    if (onlyStream != kEncMain) {
        const int best = LargestIn(m_ability.subResMask[channel]);
        if (best >= 0 && Pixels(best) < Pixels(record.stream[kEncSub].resolution))
            record.stream[kEncSub].resolution = best;
        StructToWinData(channel, record, kEncSub, FreePower(channel), true, 0, false, 0);
    }
}

// Shows m_allRecord under limits meant to hold for every channel: an equal part of the power and
// of the bit rate budget, and the resolutions that the channels' masks have in common. Channel 0
// stands in where StructToWinData needs a channel number.
void CEncodeCfgWidget::AllStructToWinData(int onlyStream)
{
    if (m_nChannels <= 0)
        return;
    const qint64 share = qint64(m_ability.totalPower) / m_nChannels;
    if (onlyStream != kEncSub) {
        std::uint32_t common = 0xFFFFFFFFu;
        qint64 smallestCap = 0xFFFFFFFFll;
        // A channel counts here only when it has both a mask and a cap. If none does, all bits
        // stay set and the cap limits nothing.
        for (int i = 0; i < m_nChannels; ++i)
            if (m_ability.mainResMask[i] && m_ability.mainPowerCap[i]) {
                common &= m_ability.mainResMask[i];
                smallestCap = std::min<qint64>(smallestCap, m_ability.mainPowerCap[i]);
            }
        const std::uint32_t mask =
            m_ability.mainResMask[0] ? (m_ability.mainResMask[0] & common) : m_ability.defaultResMask;
        const int best = LargestIn(common);
        if (best >= 0 && Pixels(best) < Pixels(m_allRecord.stream[kEncMain].resolution))
            m_allRecord.stream[kEncMain].resolution = best;
        StructToWinData(0, m_allRecord, kEncMain, std::min(share, smallestCap), false, mask, true,
                        qint64(m_ability.bitRateBudget) / m_nChannels);
    }
    if (onlyStream != kEncMain) {
        std::uint32_t mask = m_ability.defaultResMask;
        // Channel 0 decides: without a mask of its own the default applies, whatever the other
        // channels have.
        if (m_ability.subResMask[0]) {
            mask = m_ability.subResMask[0];
            for (int i = 0; i < m_nChannels; ++i)
                if (m_ability.subResMask[i])
                    mask &= m_ability.subResMask[i];
        }
        StructToWinData(0, m_allRecord, kEncSub, share, false, mask, false, 0);
    }
}

void CEncodeCfgWidget::ReShow(int onlyStream)
{
    // A check box set during a refill calls its slot, which calls this again; the flag ends the
    // second call at once.
    if (m_bShowing)
        return;
    m_bShowing = true;
    if (AllSelected())
        AllStructToWinData(onlyStream);
    else
        NormalStructToWinData(ShownChannel(), onlyStream);
    m_bShowing = false;
}

// Copies both streams' controls into the record. An empty list gives 0 for resolution, frame rate
// and bit rate, and a list without a selection gives quality 0 and bit control -1.
void CEncodeCfgWidget::WinDataToStruct(RQ_CONFIG_ENCODE &record)
{
    for (int stream = kEncMain; stream <= kEncSub; ++stream) {
        const SStreamCtrls &ctrls = m_ctrls[stream];
        RQ_MEDIA_FORMAT_2 &s = record.stream[stream];
        s.resolution = ShownData(ctrls.resolution);
        s.frameRate = ShownNumber(ctrls.fps);
        s.bitRate = ShownNumber(ctrls.bitRate);
        s.bitControl = ctrls.control->currentIndex();
        s.quality = ctrls.quality->currentIndex() + 1;
        s.iFrame = ctrls.iFrame->text().toInt();
        s.video = ctrls.video->isChecked() ? 1 : 0;
        s.audio = ctrls.audio->isChecked() ? 1 : 0;
    }
}

void CEncodeCfgWidget::UpdatePages()
{
    if (m_bSelectFirst) {
        m_ui->m_cmbChannel->setCurrentIndex(0);
        m_bSelectFirst = false;
    }
    SetParamToWnd();
}

bool CEncodeCfgWidget::SetParamToWnd()
{
    // A budget of 0 would put the ceiling at 0 or below and leave the main bit rate list without
    // usable rates, so a default replaces it.
    if (m_ability.bitRateBudget == 0)
        m_ability.bitRateBudget = kEncDefaultBudget;
    InitResData();
    m_bShowing = true;
    // With the all item selected, the first channel's values are shown. NormalStructToWinData does
    // not set m_bShowing itself, so a direct call has to be wrapped in it.
    NormalStructToWinData(AllSelected() ? 0 : ShownChannel());
    m_bShowing = false;
    return true;
}

bool CEncodeCfgWidget::SetWndToParam()
{
    if (AllSelected()) {
        WinDataToStruct(m_allRecord);
        // Fills all the records, including those beyond the device's channel count.
        for (int i = 0; i < kEncChannels; ++i)
            m_records[i] = m_allRecord;
    } else {
        WinDataToStruct(m_records[ShownChannel()]);
    }
    return true;
}

void CEncodeCfgWidget::slot_GetDevConfig(int nType)
{
    GetLocalChannelConfig(nType, HasChannels());
}

// Streams without video are skipped, since their inputs are disabled. An empty frame rate list
// means the remaining power allows no frame at all.
bool CEncodeCfgWidget::CheckInput()
{
    for (const SStreamCtrls &ctrls : m_ctrls) {
        if (!ctrls.video->isChecked())
            continue;
        bool number = false;
        const int interval = ctrls.iFrame->text().toInt(&number);
        if (!number || interval < 1 || interval > 1000) {
            ConfNotice(QT_TR_NOOP("Config.tip.The I frame interval is a whole number from 1 to 1000"));
            return false;
        }
        if (ctrls.fps->count() == 0) {
            ConfNotice(QT_TR_NOOP("Config.tip.A stream with video needs a frame rate"));
            return false;
        }
    }
    return true;
}

void CEncodeCfgWidget::slot_SetDevConfig()
{
    if (!LocalSaveAllowed(HasChannels()) || !CheckInput())
        return;
    CConfigureBase::slot_SetDevConfig();
}

// The list has already moved when this runs, so the controls still show the previous channel; they
// are stored into its record before anything is refilled.
void CEncodeCfgWidget::slot_acitveChannel(int index)
{
    if (index < 0 || index > m_nChannels)
        return;
    const int previous = m_nLastShown;
    if (previous != index) {
        if (previous == m_nChannels)
            WinDataToStruct(m_allRecord);
        else if (previous >= 0 && previous < kEncChannels)
            WinDataToStruct(m_records[previous]);
    }
    m_nSelChannel = index;
    CConfigureBase::slot_GetDevConfig(1);
    m_bShowing = true;
    if (index == m_nChannels) {
        // The all view starts from the first channel's record each time, and whatever m_allRecord
        // held before is replaced.
        m_allRecord = m_records[0];
        AllStructToWinData();
    } else if (previous != index) {
        NormalStructToWinData(index);
    }
    m_bShowing = false;
    m_nLastShown = index;
    // When the device has fewer audio channels than video channels, the audio boxes work only on
    // the channels below that number, and the all item has them disabled.
    if (m_nAudioChannels != m_nChannels) {
        m_ui->m_ckAudio->setEnabled(index < m_nAudioChannels);
        m_ui->m_ckAudio_2->setEnabled(index < m_nAudioChannels);
    }
}

// Works out the power for the stream, lowers the frame rate until the chosen resolution fits, and
// derives the bit rate from both. The whole page is then shown again, because a new main
// resolution changes what the sub stream may use.
void CEncodeCfgWidget::SelchangeComboResolution(int stream)
{
    const int other = stream == kEncMain ? kEncSub : kEncMain;
    const SStreamCtrls &ctrls = m_ctrls[stream];
    const SStreamCtrls &otherCtrls = m_ctrls[other];
    RQ_CONFIG_ENCODE &record = Edited();
    qint64 power = 0;
    if (AllSelected()) {
        const qint64 share = qint64(m_ability.totalPower) / m_nChannels;
        const qint64 used = Use(m_allRecord, other);
        // The other stream takes the whole share, so the choice is not stored. Clearing a ticked
        // box calls slot_checkedSubVideo, which frees the sub stream's power and refills the
        // lists.
        if (share == used) {
            m_ui->m_ckVideo_2->setChecked(false);
            return;
        }
        power = share - used;
    } else {
        qint64 share = 0;
        if (m_ability.evenShare && EvenShare(stream, share)) {
            power = share;
        } else {
            // The other stream's use is read from the controls, not from its record.
            const qint64 otherUse =
                otherCtrls.video->isChecked() ? Pixels(ShownData(otherCtrls.resolution)) * ShownNumber(otherCtrls.fps) : 0;
            power = FreePower(ShownChannel()) - otherUse;
        }
    }
    RQ_MEDIA_FORMAT_2 &s = record.stream[stream];
    const int resolution = ShownData(ctrls.resolution);
    const qint64 pixels = Pixels(resolution);
    // With 12000000 left, 1080P at 2073600 pixels fits 5 times, so a shown rate of 25 frames
    // becomes 5. A negative power ends at 0 frames.
    const qint64 fits = pixels > 0 ? std::min<qint64>(power / pixels, Cap()) : 0;
    s.resolution = resolution;
    s.frameRate = static_cast<int>(std::max<qint64>(0, std::min<qint64>(ShownNumber(ctrls.fps), fits)));
    // Needs the lowered frame rate, so it must follow the line that sets it.
    s.bitRate = ProposedRate(resolution, ctrls.quality->currentIndex(), s.frameRate, s.iFrame);
    // Equal shares hold only while all channels use the same picture, so resolution and frame rate
    // go to every channel; the bit rates stay their own.
    if (!AllSelected() && m_ability.evenShare) {
        for (int i = 0; i < m_nChannels; ++i) {
            m_records[i].stream[stream].resolution = s.resolution;
            m_records[i].stream[stream].frameRate = s.frameRate;
        }
    }
    ReShow();
}

void CEncodeCfgWidget::slot_activeMainFramesize(int)
{
    if (HasChannels())
        SelchangeComboResolution(kEncMain);
}

void CEncodeCfgWidget::slot_activeSubFramesize(int)
{
    if (HasChannels())
        SelchangeComboResolution(kEncSub);
}

// A variable rate is looked up again from the quality. A constant one is scaled from the old frame
// rate to the full one and down to the new: with Cap() at 25 and an interval of 2, 1024 at 25
// frames becomes 580 at 12. Going back gives 1023, because each division drops the remainder.
void CEncodeCfgWidget::SelchangeComboFrame(int stream)
{
    const SStreamCtrls &ctrls = m_ctrls[stream];
    RQ_MEDIA_FORMAT_2 &s = Edited().stream[stream];
    // Read before the new frame rate replaces it; the scaling below needs both.
    const int old = s.frameRate;
    s.frameRate = ShownNumber(ctrls.fps);
    if (s.bitControl == 1) {
        s.bitRate = ProposedRate(ShownData(ctrls.resolution), ctrls.quality->currentIndex(), s.frameRate, s.iFrame);
    } else {
        const qint64 interval = s.iFrame;
        const qint64 full = qint64(Cap()) * interval + 10;
        const qint64 before = qint64(old) * interval + 10;
        // A zero divisor keeps the old rate.
        if (full != 0 && before != 0) {
            const qint64 atFull = qint64(s.bitRate) * full / before;
            const qint64 rate = atFull * (qint64(s.frameRate) * interval + 10) / full;
            s.bitRate = static_cast<int>(
                std::clamp<qint64>(rate, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
    }
    ReShow();
}

void CEncodeCfgWidget::slot_activeMainFPS(int)
{
    if (HasChannels())
        SelchangeComboFrame(kEncMain);
}

void CEncodeCfgWidget::slot_activeSubFPS(int)
{
    if (HasChannels())
        SelchangeComboFrame(kEncSub);
}

// Switching the mode sets the rate back to the table's value for the shown quality. Only this
// stream is shown again, since the mode has no effect on the power of the other.
void CEncodeCfgWidget::SelchangeComboBitcontrol(int stream, int index)
{
    const SStreamCtrls &ctrls = m_ctrls[stream];
    RQ_MEDIA_FORMAT_2 &s = Edited().stream[stream];
    s.bitControl = index;
    s.bitRate = ProposedRate(ShownData(ctrls.resolution), ctrls.quality->currentIndex(),
                             std::min(ShownNumber(ctrls.fps), Cap()), ctrls.iFrame->text().toInt());
    const bool video = ctrls.video->isChecked();
    ctrls.bitRate->setEnabled(index == 0 && video);
    ctrls.quality->setEnabled(index == 1 && video);
    ReShow(stream);
}

void CEncodeCfgWidget::slot_acitveMainBitControl(int index)
{
    if (HasChannels())
        SelchangeComboBitcontrol(kEncMain, index);
}

void CEncodeCfgWidget::slot_acitveSubBitControl(int index)
{
    if (HasChannels())
        SelchangeComboBitcontrol(kEncSub, index);
}

void CEncodeCfgWidget::SelchangeQuality(int stream, int index)
{
    const SStreamCtrls &ctrls = m_ctrls[stream];
    RQ_MEDIA_FORMAT_2 &s = Edited().stream[stream];
    s.quality = index + 1;
    s.bitRate = ProposedRate(ShownData(ctrls.resolution), index, std::min(ShownNumber(ctrls.fps), Cap()),
                             ctrls.iFrame->text().toInt());
    // When the ceiling keeps the new rate out of the list, the selection stays. No refill is
    // needed, as the quality changes neither resolution nor frame rate.
    const int shown = ctrls.bitRate->findText(QString::number(s.bitRate));
    if (shown >= 0)
        ctrls.bitRate->setCurrentIndex(shown);
}

void CEncodeCfgWidget::slot_acitveMainQuality(int index)
{
    if (HasChannels())
        SelchangeQuality(kEncMain, index);
}

void CEncodeCfgWidget::slot_acitveSubQuality(int index)
{
    if (HasChannels())
        SelchangeQuality(kEncSub, index);
}

void CEncodeCfgWidget::slot_acitveMainBitRate(int)
{
    // Nothing is shown again here; another channel's ceiling takes the new rate into account when
    // that channel is next displayed.
    if (HasChannels())
        Edited().stream[kEncMain].bitRate = ShownNumber(m_ui->m_cmbBitRate);
}

void CEncodeCfgWidget::slot_acitveSubBitRate(int)
{
    if (HasChannels())
        Edited().stream[kEncSub].bitRate = ShownNumber(m_ui->m_cmbBitRate_2);
}

void CEncodeCfgWidget::slot_checkedSubVideo(int state)
{
    if (!HasChannels())
        return;
    // Also runs when StructToWinData sets the box. The refill covers both streams, because the sub
    // stream's power passes to or from the main stream.
    Edited().stream[kEncSub].video = state != Qt::Unchecked ? 1 : 0;
    ReShow();
}

void CEncodeCfgWidget::slot_checkedMainAudio(int)
{
    // Audio is stored only together with video, the same rule StructToWinData applies when it
    // shows the box.
    if (HasChannels())
        Edited().stream[kEncMain].audio =
            m_ui->m_ckAudio->isChecked() && m_ui->m_ckVideo->isChecked() ? 1 : 0;
}

void CEncodeCfgWidget::slot_checkedSubAudio(int)
{
    if (HasChannels())
        Edited().stream[kEncSub].audio =
            m_ui->m_ckAudio_2->isChecked() && m_ui->m_ckVideo_2->isChecked() ? 1 : 0;
}

void CEncodeCfgWidget::slot_Copy()
{
    if (!HasChannels())
        return;
    // The controls are first written into the record, so the copy includes edits not yet stored.
    // With all channels selected, the first channel's record takes the shown values.
    RQ_CONFIG_ENCODE &record = AllSelected() ? m_records[0] : m_records[ShownChannel()];
    WinDataToStruct(record);
    m_clipboard = record;
    m_bClipboardFull = true;
}

void CEncodeCfgWidget::slot_Paste()
{
    if (!m_bClipboardFull || !HasChannels())
        return;
    // The main stream counts even without video, the sub stream only with it. PAL D1 plus QCIF,
    // both at 25 frames, need 10137600 + 633600 = 10771200.
    qint64 need = Pixels(m_clipboard.stream[kEncMain].resolution) * m_clipboard.stream[kEncMain].frameRate;
    if (m_clipboard.stream[kEncSub].video)
        need += Pixels(m_clipboard.stream[kEncSub].resolution) * m_clipboard.stream[kEncSub].frameRate;
    m_bShowing = true;
    if (AllSelected()) {
        // Every channel gets the same settings, so an equal share must cover them; for the example
        // above, four channels need a total of 43084800. If it does not, nothing changes.
        if (qint64(m_ability.totalPower) / m_nChannels >= need) {
            for (RQ_CONFIG_ENCODE &record : m_records)
                record = m_clipboard;
            NormalStructToWinData(0);
        }
    } else {
        const int channel = ShownChannel();
        // FreePower leaves out the channel's present use, which is right here because the paste
        // replaces both of its streams.
        if (need <= FreePower(channel)) {
            m_records[channel] = m_clipboard;
            NormalStructToWinData(channel);
        }
    }
    m_bShowing = false;
}

CConfigureBase *CreateEncodeCfgWidget(QWidget *window, int code)
{
    return new CEncodeCfgWidget(window, code);
}

// Does nothing for another kind of page or a null pointer. The bytes are copied into a local
// struct, which avoids any demand on their alignment; the caller must supply at least the size of
// that struct.
void SetEncodeCapsOnPage(CConfigureBase *page, const unsigned char *ability)
{
    auto *encode = qobject_cast<CEncodeCfgWidget *>(page);
    if (!encode || !ability)
        return;
    RQ_SDK_CONFIG_EncodeAbility copy;
    std::memcpy(&copy, ability, sizeof copy);
    encode->setEncodeCaps(copy);
}

} // namespace wdconf
