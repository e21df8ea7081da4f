/*
 * Builds a camera settings page whose rows depend on what the camera reports, and ties them to
 * bytes of m_record. InitUi reads the ability data into m_ability and shows or hides rows by its
 * bits; InitCtrl tests the same bits to bind the controls, so it must run after InitUi. When a
 * record is shown, SetParamToWnd fills the controls and then calls the three index slots, which
 * enable or disable the exposure controls that depend on one another. The camera type and exposure
 * variant choose the lists and those rules.
 */
#include "VideoCaptureWidget.h"

#include "ui_VideoCaptureWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace wdconf {
namespace {

// A byte edit: refuses what CIntValidator refuses and any number above the
// bound, so an out-of-range number cannot even be typed.
class CamByteValidator final : public CIntValidator {
public:
    CamByteValidator(unsigned top, QObject *parent) : CIntValidator(0, static_cast<int>(top), parent) { }
    State validate(QString &text, int &pos) const override
    {
        const State state = CIntValidator::validate(text, pos);
        if (state == Invalid)
            return Invalid;
        // Text that is not a number, such as an empty edit, keeps the base's answer, so this test
        // does not stop the user from clearing the field. With a bound of 255, 25 passes and a
        // further 6 makes 256, which is Invalid, and the edit refuses the key.
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        return ok && (value > top() || value < bottom()) ? Invalid : state;
    }
};

} // namespace

CVideoCaptureWidget::CVideoCaptureWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CVideoCaptureWidget>())
{
    m_ui->setupUi(this);
}

CVideoCaptureWidget::CVideoCaptureWidget(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CVideoCaptureWidget>())
{
    m_nCmd = code;
    m_ui->setupUi(this);
    // Hides everything first, so a control that InitUi does not handle stays hidden. InitUi must
    // come before InitCtrl, which needs the filled lists and the ability bits.
    HideAllCtrl();
    InitUi();
    InitData();
    InitCtrl();
    // activated reports only the user's picks, which is why SetParamToWnd has to call these slots
    // itself after filling the lists.
    connect(m_ui->m_cmbExposure, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_ExposureTypeIndex);
    connect(m_ui->m_cmbBKlightcomp, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_BKLightCompIndex);
    connect(m_ui->m_cmblightinhibition, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_LightInhibitionIndex);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
}

CVideoCaptureWidget::~CVideoCaptureWidget() = default;

void CVideoCaptureWidget::InitData()
{
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

void CVideoCaptureWidget::HideAllCtrl()
{
    for (QWidget *child : m_ui->widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_ui->m_btnSave && child != m_ui->m_btnRefresh)
            child->hide();
}

void CVideoCaptureWidget::Translate()
{
    ConfSetTexts({
        {m_ui->m_ckHorReverse, QT_TR_NOOP("Config.HorReverse")},
        {m_ui->m_ckVerReverse, QT_TR_NOOP("Config.VerReverse")},
        {m_ui->m_lbExposure, QT_TR_NOOP("Config.ExposureType")},
        {m_ui->m_lbShutter, QT_TR_NOOP("Config.Shutter")},
        {m_ui->m_lbExposureTime, QT_TR_NOOP("Config.ExposManualTime")},
        {m_ui->m_lbbadcor, QT_TR_NOOP("Config.BadCorr")},
        {m_ui->m_lbShadeCorr, QT_TR_NOOP("Config.ShadeCorr")},
        {m_ui->m_lbWiteBalance, QT_TR_NOOP("Config.WhiteBalanceMode")},
        {m_ui->m_lbTempColor, QT_TR_NOOP("Config.TempColor")},
        {m_ui->m_lbYuvRange, QT_TR_NOOP("Config.YUVRange")},
        {m_ui->m_lbIRCut, QT_TR_NOOP("Config.IRCut")},
        {m_ui->m_lbPAAmode, QT_TR_NOOP("Config.PAAModel")},
        {m_ui->m_lbColor2whiteback, QT_TR_NOOP("Config.Color2WhiteBlack")},
        {m_ui->m_lbWDR, QT_TR_NOOP("Config.WDR")},
        {m_ui->m_lbbklightcomp, QT_TR_NOOP("Config.BKlightComp")},
        {m_ui->m_lbsdloopbackout, QT_TR_NOOP("Config.SDLoopBackOut")},
        {m_ui->m_lbGammaAdjust, QT_TR_NOOP("Config.GammaAdjust")},
        {m_ui->m_lbAeSensitivity, QT_TR_NOOP("Config.AeSensitivity")},
        {m_ui->m_lbBackLight, QT_TR_NOOP("Config.BackLight")},
        {m_ui->m_lbfrmaccumlate, QT_TR_NOOP("Config.FrmAccumulate")},
        {m_ui->m_lblightinhibition, QT_TR_NOOP("Config.LightInhibition")},
        {m_ui->m_lbExposManualGain, QT_TR_NOOP("Config.ExposManualGain")},
        {m_ui->m_lbScene, QT_TR_NOOP("Config.Scene")},
        {m_ui->m_lbFocusType, QT_TR_NOOP("Config.FocusType")},
        {m_ui->m_lbFocusMode, QT_TR_NOOP("Config.FocusMode")},
        {m_ui->m_lbMiniFocusDist, QT_TR_NOOP("Config.MinFocusDist")},
        {m_ui->m_btnSave, QT_TR_NOOP("Config.Save")},
        {m_ui->m_btnRefresh, QT_TR_NOOP("Config.Refresh")},
    });
}

// memcpy instead of a pointer cast avoids misaligned reads and aliasing trouble. The offset is not
// checked: it must leave four bytes inside m_ability. The word is taken in host byte order.
uint32_t CVideoCaptureWidget::AbilityWord(int offset) const
{
    uint32_t value = 0;
    std::memcpy(&value, m_ability + offset, sizeof value);
    return value;
}

// Tells whether ability bits 3 and 4 stand for lists (types 2 to 7) or for number edits. InitUi
// and InitCtrl both ask this, so the control that is shown is also the one considered for binding.
bool CVideoCaptureWidget::ListsForBits3And4() const
{
    const uint32_t type = CameraType();
    return type >= 2 && type <= 7;
}

// A narrower set than for bits 3 and 4: types 4 and 5 get lists there but number edits for bits 6
// and 7.
bool CVideoCaptureWidget::ListsForBits6And7() const
{
    const uint32_t type = CameraType();
    return type == 2 || type == 3 || type == 6 || type == 7;
}

// Shows the row even when there is no choice list for this camera. The combo box then stays as it
// was, and InitCtrl binds it only if it has items.
void CVideoCaptureWidget::ShowListRow(QLabel *label, QComboBox *combo, CamList list)
{
    label->show();
    combo->show();
    const CamChoiceList *choices = FindCamChoiceList(list, CameraType(), ExposureVariant());
    if (!choices)
        return;
    uint32_t mask = ~0u;
    if (choices->mask == CamMask::ExposureVariant)
        mask = AbilityWord(kCamExposureVariantAt);
    else if (choices->mask == CamMask::WhiteBalance)
        mask = AbilityWord(kCamWhiteBalanceMaskAt);
    QStringList texts;
    std::vector<unsigned long> values;
    for (int i = 0; i < choices->count; ++i) {
        // Bit i speaks for position i in the list, not for the item's value: mask 5 keeps items 0
        // and 2 of the first 32. Later items are kept without a test, as shifting a 32-bit word by
        // 32 or more is undefined.
        if (i < 32 && !((mask >> i) & 1u))
            continue;
        texts << CamChoiceText(choices->items[i]);
        values.push_back(static_cast<unsigned long>(choices->items[i].value));
    }
    InitComBox(ConfControlId(combo), texts, texts.size(), 0, values.data());
    // Replaces the label text that Translate set, so Translate has to run before the rows are
    // shown.
    if (choices->labelKey)
        label->setText(ConfTr(choices->labelKey));
}

void CVideoCaptureWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.VideoCaptureCfg"));
    verticalLayout->addWidget(m_ui->widget);
    Translate();

    // A camera that cannot answer shows only the buttons.
    std::memset(m_ability, 0, sizeof m_ability);
    // The second clear drops whatever a failed read may have left half written, so no row appears
    // by chance.
    if (ConfigureWidget::HostGet(CFG_ABILITY, 1, nullptr, m_ability) != 0)
        std::memset(m_ability, 0, sizeof m_ability);

    m_ui->m_ckHorReverse->setVisible(HasBit(0));
    m_ui->m_ckVerReverse->setVisible(HasBit(1));
    // A row added here also needs its record offset in InitCtrl, or it would show without being
    // bound to the record.
    const struct {
        int bit;
        QLabel *label;
        QComboBox *combo;
        CamList list;
    } rows[] = {
        {2, m_ui->m_lbExposure, m_ui->m_cmbExposure, CamList::Exposure},
        {22, m_ui->m_lbShutter, m_ui->m_cmbShutter, CamList::Shutter},
        {20, m_ui->m_lbExposureTime, m_ui->m_cmbExposureTime, CamList::ExposureTime},
        {21, m_ui->m_lbExposManualGain, m_ui->m_cmbExposManualGain, CamList::ManualGain},
        {18, m_ui->m_lbbklightcomp, m_ui->m_cmbBKlightcomp, CamList::BackLightComp},
        {25, m_ui->m_lblightinhibition, m_ui->m_cmblightinhibition, CamList::LightInhibition},
        {5, m_ui->m_lbWiteBalance, m_ui->m_cmbWhiteBalance, CamList::WhiteBalance},
        {8, m_ui->m_lbScene, m_ui->m_cmbScene, CamList::Scene},
        {9, m_ui->m_lbTempColor, m_ui->m_cmbTempColor, CamList::TempColor},
        {10, m_ui->m_lbYuvRange, m_ui->m_cmbYUVRange, CamList::YuvRange},
        {11, m_ui->m_lbIRCut, m_ui->m_cmbIRCut, CamList::IrCut},
        {12, m_ui->m_lbPAAmode, m_ui->m_cmbPAAmode, CamList::PaaMode},
        {13, m_ui->m_lbColor2whiteback, m_ui->m_cmbColor2whiteback, CamList::ColourMode},
        {17, m_ui->m_lbWDR, m_ui->m_cmbWDR, CamList::Wdr},
        {19, m_ui->m_lbsdloopbackout, m_ui->m_cmbSDLoopBackOut, CamList::SdLoopBack},
        {14, m_ui->m_lbFocusMode, m_ui->m_cmbFocusMode, CamList::FocusMode},
    };
    for (const auto &row : rows) {
        if (HasBit(row.bit)) {
            ShowListRow(row.label, row.combo, row.list);
        } else {
            row.label->hide();
            row.combo->hide();
        }
    }

    // Bits 3, 4, 6 and 7 show a list or a number edit by camera type.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui->m_lbGammaAdjust, m_ui->m_cmbGammaAdjust, m_ui->m_lbAeSensitivity, m_ui->m_edAeSensitivity,
             m_ui->m_lb71, m_ui->m_lbfrmaccumlate, m_ui->m_cmbfrmaccumlate, m_ui->m_lbBackLight,
             m_ui->m_edBackLight, m_ui->m_lb81, m_ui->m_lbMiniFocusDist, m_ui->m_cmbMiniFocusDist,
             m_ui->m_lbShadeCorr, m_ui->m_edShadeCorr, m_ui->m_lbFocusType, m_ui->m_cmbFocusType,
             m_ui->m_lbbadcor, m_ui->m_edbadcor})
        w->hide();
    const auto showEdit = [](std::initializer_list<QWidget *> widgets) {
        for (QWidget *w : widgets)
            w->show();
    };
    if (HasBit(3)) {
        if (ListsForBits3And4())
            ShowListRow(m_ui->m_lbGammaAdjust, m_ui->m_cmbGammaAdjust, CamList::Gamma);
        else
            showEdit({m_ui->m_lbAeSensitivity, m_ui->m_edAeSensitivity, m_ui->m_lb71});
    }
    if (HasBit(4)) {
        if (ListsForBits3And4())
            ShowListRow(m_ui->m_lbfrmaccumlate, m_ui->m_cmbfrmaccumlate, CamList::FrameAccumulate);
        else
            showEdit({m_ui->m_lbBackLight, m_ui->m_edBackLight, m_ui->m_lb81});
    }
    if (HasBit(6)) {
        if (ListsForBits6And7())
            ShowListRow(m_ui->m_lbMiniFocusDist, m_ui->m_cmbMiniFocusDist, CamList::MinFocusDist);
        else
            showEdit({m_ui->m_lbShadeCorr, m_ui->m_edShadeCorr});
    }
    if (HasBit(7)) {
        if (ListsForBits6And7())
            ShowListRow(m_ui->m_lbFocusType, m_ui->m_cmbFocusType, CamList::FocusType);
        else
            showEdit({m_ui->m_lbbadcor, m_ui->m_edbadcor});
    }

    // The edits write one byte: a device bound above 255 is capped, and the
    // hints show the bound the edit keeps.
    const unsigned aeTop = std::min<uint32_t>(AbilityWord(kCamAeSensitivityMaxAt), kCamEditTop);
    // The minimum is taken unsigned, so a huge device value is capped rather than turning negative
    // in the validator's int. A device bound of 100 gives 0~100, one of 1000 gives 0~255, and a
    // failed ability read gives 0~0.
    const unsigned backTop = std::min<uint32_t>(AbilityWord(kCamBackLightMaxAt), kCamEditTop);
    m_ui->m_lb71->setText(tr("0~%1").arg(aeTop));
    m_ui->m_lb81->setText(tr("0~%1").arg(backTop));
    m_ui->m_edAeSensitivity->setValidator(new CamByteValidator(aeTop, this));
    m_ui->m_edBackLight->setValidator(new CamByteValidator(backTop, this));
    m_ui->m_edShadeCorr->setValidator(new CamByteValidator(kCamEditTop, this));
    m_ui->m_edbadcor->setValidator(new CamByteValidator(kCamEditTop, this));
}

void CVideoCaptureWidget::InitCtrl()
{
    const auto bind = [this](QWidget *control, int kind, int offset, int type) {
        AddCtrXType(ConfControlId(control), kind, m_record + offset, type, nullptr, 0);
    };
    // A list the camera left empty has no value to give: its byte keeps
    // what the device sent.
    const auto bindList = [&bind](QComboBox *combo, int offset, int type = XT_UINT8) {
        if (combo->count() > 0)
            bind(combo, XC_COMBO_DATA, offset, type);
    };
    if (HasBit(0))
        bind(m_ui->m_ckHorReverse, XC_CHECKBOX, 0, XT_UINT8);
    if (HasBit(1))
        bind(m_ui->m_ckVerReverse, XC_CHECKBOX, 1, XT_UINT8);
    if (HasBit(2))
        bindList(m_ui->m_cmbExposure, 2);
    if (HasBit(3)) {
        if (ListsForBits3And4())
            bindList(m_ui->m_cmbGammaAdjust, 3);
        else
            bind(m_ui->m_edAeSensitivity, XC_LINEEDIT, 3, XT_UINT8);
    }
    if (HasBit(4)) {
        if (ListsForBits3And4())
            bindList(m_ui->m_cmbfrmaccumlate, 4);
        else
            bind(m_ui->m_edBackLight, XC_LINEEDIT, 4, XT_UINT8);
    }
    if (HasBit(5))
        bindList(m_ui->m_cmbWhiteBalance, 5);
    // Byte 6 carries the manual gain when the camera offers it; the bit-6
    // control then shows, but may not write the same byte.
    QWidget *bit6Control = ListsForBits6And7() ? static_cast<QWidget *>(m_ui->m_cmbMiniFocusDist)
                                               : static_cast<QWidget *>(m_ui->m_edShadeCorr);
    if (HasBit(6) && HasBit(21)) {
        bit6Control->setEnabled(false);
    } else if (HasBit(6)) {
        if (ListsForBits6And7())
            bindList(m_ui->m_cmbMiniFocusDist, 6);
        else
            bind(m_ui->m_edShadeCorr, XC_LINEEDIT, 6, XT_UINT8);
    }
    if (HasBit(7)) {
        if (ListsForBits6And7())
            bindList(m_ui->m_cmbFocusType, 7);
        else
            bind(m_ui->m_edbadcor, XC_LINEEDIT, 7, XT_UINT8);
    }
    // Bits 8 to 14 map to bytes 12 to 18, but the rest follow no formula: bit 21 goes back to byte
    // 6, and bits 22 and 25 take bytes 23 and 22. Look the offset up for a new row; do not compute
    // it from the bit.
    const struct {
        int bit;
        QComboBox *combo;
        int offset;
    } lists[] = {
        {8, m_ui->m_cmbScene, 12},
        {9, m_ui->m_cmbTempColor, 13},
        {10, m_ui->m_cmbYUVRange, 14},
        {11, m_ui->m_cmbIRCut, 15},
        {12, m_ui->m_cmbPAAmode, 16},
        {13, m_ui->m_cmbColor2whiteback, 17},
        {14, m_ui->m_cmbFocusMode, 18},
        {17, m_ui->m_cmbWDR, 19},
        {18, m_ui->m_cmbBKlightcomp, 20},
        {19, m_ui->m_cmbSDLoopBackOut, 21},
        {21, m_ui->m_cmbExposManualGain, 6},
        {22, m_ui->m_cmbShutter, 23},
        {25, m_ui->m_cmblightinhibition, 22},
    };
    for (const auto &l : lists)
        if (HasBit(l.bit))
            bindList(l.combo, l.offset);
    // The one four-byte value bound here: it fills bytes 8 to 11, between the byte of bit 7 and
    // the scene at byte 12, so it needs XT_UINT32 instead of the default type.
    if (HasBit(20))
        bindList(m_ui->m_cmbExposureTime, 8, XT_UINT32);
}

bool CVideoCaptureWidget::SetParamToWnd()
{
    const bool shown = CConfigureBase::SetParamToWnd();
    // Byte 6 belongs to the manual gain then: its other control shows the
    // byte, disabled and unbound.
    if (HasBit(6) && HasBit(21)) {
        if (ListsForBits6And7()) {
            QComboBox *list = m_ui->m_cmbMiniFocusDist;
            list->setCurrentIndex(list->findData(QVariant::fromValue<qlonglong>(m_record[6])));
        } else {
            m_ui->m_edShadeCorr->setText(QString::number(static_cast<unsigned>(m_record[6])));
        }
    }
    // The indexes are taken before any slot runs, because the back light and inhibition slots can
    // each move the other's list to index 0. Each slot thus gets what the list showed after
    // loading.
    const int exposure = m_ui->m_cmbExposure->currentIndex();
    const int backLight = m_ui->m_cmbBKlightcomp->currentIndex();
    const int inhibition = m_ui->m_cmblightinhibition->currentIndex();
    slot_ExposureTypeIndex(exposure);
    slot_BKLightCompIndex(backLight);
    slot_LightInhibitionIndex(inhibition);
    return shown;
}

// No selection (index -1) and an index past the end read as 0, the same as an item whose value is
// 0. The slots therefore treat an empty list like a choice of 0.
int64_t CVideoCaptureWidget::ItemValue(const QComboBox *combo, int index)
{
    if (index < 0 || index >= combo->count())
        return 0;
    return combo->itemData(index).toLongLong();
}

int64_t CVideoCaptureWidget::CurrentValue(const QComboBox *combo)
{
    return ItemValue(combo, combo->currentIndex());
}

// Sets which controls can be used under the chosen exposure value. It takes the exposure from the
// index passed in, but back light and inhibition from their lists' current items. Type 1 has no
// such rules here, and type 7 only ties the exposure time to a non-zero value.
void CVideoCaptureWidget::slot_ExposureTypeIndex(int index)
{
    const int64_t e = ItemValue(m_ui->m_cmbExposure, index);
    const uint32_t type = CameraType();
    if (type == 1)
        return;
    if (type == 7) {
        m_ui->m_cmbExposureTime->setEnabled(e != 0);
        return;
    }
    const int64_t b = CurrentValue(m_ui->m_cmbBKlightcomp);
    const int64_t l = CurrentValue(m_ui->m_cmblightinhibition);
    switch (ExposureVariant()) {
    case 29:
        // Value 1 opens the scene, 2 the shutter, 3 the time and gain. Back light and inhibition
        // exclude each other: with e = 2, b = 1 and l = 0, back light stays enabled and inhibition
        // is disabled; with e = 3 both are disabled.
        m_ui->m_cmbScene->setEnabled(e == 1);
        m_ui->m_cmbShutter->setEnabled(e == 2);
        m_ui->m_cmbExposureTime->setEnabled(e == 3);
        m_ui->m_cmbExposManualGain->setEnabled(e == 3);
        m_ui->m_cmbBKlightcomp->setEnabled((e == 1 || e == 2) && l <= 0);
        m_ui->m_cmblightinhibition->setEnabled((e == 1 || e == 2) && b <= 0);
        break;
    case 3:
        // In this variant value 1 opens four controls at once and 2 opens the time and gain; any
        // other value disables all six.
        m_ui->m_cmbScene->setEnabled(e == 1);
        m_ui->m_cmbShutter->setEnabled(e == 1);
        m_ui->m_cmblightinhibition->setEnabled(e == 1);
        m_ui->m_cmbBKlightcomp->setEnabled(e == 1);
        m_ui->m_cmbExposureTime->setEnabled(e == 2);
        m_ui->m_cmbExposManualGain->setEnabled(e == 2);
        break;
    default:
        break;
    }
}

void CVideoCaptureWidget::slot_BKLightCompIndex(int index)
{
    const int64_t b = ItemValue(m_ui->m_cmbBKlightcomp, index);
    if (CameraType() == 7)
        return;
    const int32_t variant = ExposureVariant();
    if (variant != 29 && variant != 3)
        return;
    // The latest choice wins: a non-zero back light sends the inhibition list to its first item.
    // setCurrentIndex does not emit activated, so the other slot is not called back and the two
    // cannot loop.
    if (b != 0)
        m_ui->m_cmblightinhibition->setCurrentIndex(0);
    const int64_t e = CurrentValue(m_ui->m_cmbExposure);
    // Variant 29 allows inhibition for exposure 1 and 2, variant 3 only for 1. In variant 29 with
    // e = 2, b = 0 enables the inhibition list and b = 1 disables it; with e = 3 it is disabled
    // whatever b is.
    const bool modeAllows = variant == 29 ? (e == 1 || e == 2) : e == 1;
    m_ui->m_cmblightinhibition->setEnabled(b <= 0 && modeAllows);
}

// The mirror of slot_BKLightCompIndex: here the inhibition choice resets and gates the back light
// list. A change to the rule that links the two has to be made in both slots.
void CVideoCaptureWidget::slot_LightInhibitionIndex(int index)
{
    const int64_t l = ItemValue(m_ui->m_cmblightinhibition, index);
    const uint32_t type = CameraType();
    if (type == 1 || type == 7)
        return;
    const int32_t variant = ExposureVariant();
    if (variant != 29 && variant != 3)
        return;
    if (l != 0)
        m_ui->m_cmbBKlightcomp->setCurrentIndex(0);
    const int64_t e = CurrentValue(m_ui->m_cmbExposure);
    const bool modeAllows = variant == 29 ? (e == 1 || e == 2) : e == 1;
    m_ui->m_cmbBKlightcomp->setEnabled(l <= 0 && modeAllows);
}

CConfigureBase *CreateVideoCaptureWidget(QWidget *window, int code)
{
    return new CVideoCaptureWidget(window, code);
}

} // namespace wdconf
