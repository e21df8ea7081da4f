#include "VideoCaptureWidget.h"

#include "ConfigureWidget.h"
#include "IntValidator.h"
#include "frame/MultiLanguage.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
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
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        return ok && (value > top() || value < bottom()) ? Invalid : state;
    }
};

template <typename Control>
Control *CamMakeControl(QWidget *parent, const char *name)
{
    auto *control = ConfMake<Control>(parent, name);
    control->setMinimumWidth(180);
    return control;
}

} // namespace

void Ui_CVideoCaptureWidget::setupUi(QWidget *CVideoCaptureWidget)
{
    CVideoCaptureWidget->setObjectName(QStringLiteral("CVideoCaptureWidget"));
    CVideoCaptureWidget->resize(440, 711);
    widget = ConfMake<QWidget>(CVideoCaptureWidget, "widget");
    widget->setMinimumWidth(431);
    verticalLayout = ConfMake<QVBoxLayout>(widget, "verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    horizontalLayout_2 = ConfNamed(new QHBoxLayout(), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(6);
    m_ckHorReverse = ConfMake<QCheckBox>(widget, "m_ckHorReverse");
    m_ckHorReverse->setMinimumWidth(90);
    m_ckVerReverse = ConfMake<QCheckBox>(widget, "m_ckVerReverse");
    m_ckVerReverse->setMinimumWidth(90);
    horizontalLayout_2->addWidget(m_ckHorReverse);
    horizontalLayout_2->addWidget(m_ckVerReverse);
    verticalLayout->addLayout(horizontalLayout_2);

    gridLayout = ConfNamed(new QGridLayout(), "gridLayout");
    gridLayout->setSpacing(6);
    const auto row = [this](int r, QLabel *label, QWidget *control) {
        label->setMinimumWidth(100);
        gridLayout->addWidget(label, r, 0);
        gridLayout->addWidget(control, r, 1);
    };
    m_lbExposure = ConfMake<QLabel>(widget, "m_lbExposure");
    m_cmbExposure = CamMakeControl<QComboBox>(widget, "m_cmbExposure");
    row(0, m_lbExposure, m_cmbExposure);
    m_lbShutter = ConfMake<QLabel>(widget, "m_lbShutter");
    m_cmbShutter = CamMakeControl<QComboBox>(widget, "m_cmbShutter");
    row(1, m_lbShutter, m_cmbShutter);
    m_lbAeSensitivity = ConfMake<QLabel>(widget, "m_lbAeSensitivity");
    m_lbAeSensitivity->setText(QString::fromUtf8("感光度设置"));
    m_edAeSensitivity = CamMakeControl<QLineEdit>(widget, "m_edAeSensitivity");
    row(2, m_lbAeSensitivity, m_edAeSensitivity);
    m_lb71 = ConfMake<QLabel>(widget, "m_lb71");
    gridLayout->addWidget(m_lb71, 2, 2);
    m_lbBackLight = ConfMake<QLabel>(widget, "m_lbBackLight");
    m_lbBackLight->setText(QString::fromUtf8("背光补偿"));
    m_edBackLight = CamMakeControl<QLineEdit>(widget, "m_edBackLight");
    row(3, m_lbBackLight, m_edBackLight);
    m_lb81 = ConfMake<QLabel>(widget, "m_lb81");
    gridLayout->addWidget(m_lb81, 3, 2);
    m_lbExposureTime = ConfMake<QLabel>(widget, "m_lbExposureTime");
    m_cmbExposureTime = CamMakeControl<QComboBox>(widget, "m_cmbExposureTime");
    row(4, m_lbExposureTime, m_cmbExposureTime);
    m_lbbadcor = ConfMake<QLabel>(widget, "m_lbbadcor");
    m_edbadcor = CamMakeControl<QLineEdit>(widget, "m_edbadcor");
    row(5, m_lbbadcor, m_edbadcor);
    m_lbShadeCorr = ConfMake<QLabel>(widget, "m_lbShadeCorr");
    m_edShadeCorr = CamMakeControl<QLineEdit>(widget, "m_edShadeCorr");
    row(6, m_lbShadeCorr, m_edShadeCorr);
    m_lbWiteBalance = ConfMake<QLabel>(widget, "m_lbWiteBalance");
    m_cmbWhiteBalance = CamMakeControl<QComboBox>(widget, "m_cmbWhiteBalance");
    row(7, m_lbWiteBalance, m_cmbWhiteBalance);
    m_lbTempColor = ConfMake<QLabel>(widget, "m_lbTempColor");
    m_cmbTempColor = CamMakeControl<QComboBox>(widget, "m_cmbTempColor");
    row(8, m_lbTempColor, m_cmbTempColor);
    m_lbYuvRange = ConfMake<QLabel>(widget, "m_lbYuvRange");
    m_cmbYUVRange = CamMakeControl<QComboBox>(widget, "m_cmbYUVRange");
    row(9, m_lbYuvRange, m_cmbYUVRange);
    m_lbIRCut = ConfMake<QLabel>(widget, "m_lbIRCut");
    m_cmbIRCut = CamMakeControl<QComboBox>(widget, "m_cmbIRCut");
    row(10, m_lbIRCut, m_cmbIRCut);
    m_lbPAAmode = ConfMake<QLabel>(widget, "m_lbPAAmode");
    m_cmbPAAmode = CamMakeControl<QComboBox>(widget, "m_cmbPAAmode");
    row(11, m_lbPAAmode, m_cmbPAAmode);
    m_lbColor2whiteback = ConfMake<QLabel>(widget, "m_lbColor2whiteback");
    m_cmbColor2whiteback = CamMakeControl<QComboBox>(widget, "m_cmbColor2whiteback");
    row(12, m_lbColor2whiteback, m_cmbColor2whiteback);
    m_lbWDR = ConfMake<QLabel>(widget, "m_lbWDR");
    m_cmbWDR = CamMakeControl<QComboBox>(widget, "m_cmbWDR");
    row(13, m_lbWDR, m_cmbWDR);
    m_lbbklightcomp = ConfMake<QLabel>(widget, "m_lbbklightcomp");
    m_cmbBKlightcomp = CamMakeControl<QComboBox>(widget, "m_cmbBKlightcomp");
    row(14, m_lbbklightcomp, m_cmbBKlightcomp);
    m_lbsdloopbackout = ConfMake<QLabel>(widget, "m_lbsdloopbackout");
    m_cmbSDLoopBackOut = CamMakeControl<QComboBox>(widget, "m_cmbSDLoopBackOut");
    row(15, m_lbsdloopbackout, m_cmbSDLoopBackOut);
    m_lbGammaAdjust = ConfMake<QLabel>(widget, "m_lbGammaAdjust");
    m_cmbGammaAdjust = CamMakeControl<QComboBox>(widget, "m_cmbGammaAdjust");
    row(16, m_lbGammaAdjust, m_cmbGammaAdjust);
    m_lbfrmaccumlate = ConfMake<QLabel>(widget, "m_lbfrmaccumlate");
    m_cmbfrmaccumlate = CamMakeControl<QComboBox>(widget, "m_cmbfrmaccumlate");
    row(17, m_lbfrmaccumlate, m_cmbfrmaccumlate);
    m_lblightinhibition = ConfMake<QLabel>(widget, "m_lblightinhibition");
    m_cmblightinhibition = CamMakeControl<QComboBox>(widget, "m_cmblightinhibition");
    row(18, m_lblightinhibition, m_cmblightinhibition);
    m_lbExposManualGain = ConfMake<QLabel>(widget, "m_lbExposManualGain");
    m_cmbExposManualGain = CamMakeControl<QComboBox>(widget, "m_cmbExposManualGain");
    row(19, m_lbExposManualGain, m_cmbExposManualGain);
    m_lbScene = ConfMake<QLabel>(widget, "m_lbScene");
    m_cmbScene = CamMakeControl<QComboBox>(widget, "m_cmbScene");
    row(20, m_lbScene, m_cmbScene);
    m_lbFocusType = ConfMake<QLabel>(widget, "m_lbFocusType");
    m_cmbFocusType = CamMakeControl<QComboBox>(widget, "m_cmbFocusType");
    row(21, m_lbFocusType, m_cmbFocusType);
    m_lbFocusMode = ConfMake<QLabel>(widget, "m_lbFocusMode");
    m_cmbFocusMode = CamMakeControl<QComboBox>(widget, "m_cmbFocusMode");
    row(22, m_lbFocusMode, m_cmbFocusMode);
    m_lbMiniFocusDist = ConfMake<QLabel>(widget, "m_lbMiniFocusDist");
    m_cmbMiniFocusDist = CamMakeControl<QComboBox>(widget, "m_cmbMiniFocusDist");
    row(23, m_lbMiniFocusDist, m_cmbMiniFocusDist);
    verticalLayout->addLayout(gridLayout);

    horizontalLayout = ConfNamed(new QHBoxLayout(), "horizontalLayout");
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSave = ConfMake<QToolButton>(widget, "m_btnSave");
    m_btnSave->setMinimumSize(81, 31);
    m_btnRefresh = ConfMake<QToolButton>(widget, "m_btnRefresh");
    m_btnRefresh->setMinimumSize(81, 31);
    horizontalLayout->addWidget(m_btnSave);
    horizontalLayout->addWidget(m_btnRefresh);
    verticalLayout->addLayout(horizontalLayout);
}

CVideoCaptureWidget::CVideoCaptureWidget(QWidget *parent) : CConfigureBase(parent)
{
    m_ui.setupUi(this);
}

CVideoCaptureWidget::CVideoCaptureWidget(QWidget *parent, int code) : CConfigureBase(parent)
{
    m_nCmd = code;
    m_ui.setupUi(this);
    HideAllCtrl();
    InitUi();
    InitData();
    InitCtrl();
    connect(m_ui.m_cmbExposure, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_ExposureTypeIndex);
    connect(m_ui.m_cmbBKlightcomp, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_BKLightCompIndex);
    connect(m_ui.m_cmblightinhibition, qOverload<int>(&QComboBox::activated), this,
            &CVideoCaptureWidget::slot_LightInhibitionIndex);
    connect(m_ui.m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui.m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
}

void CVideoCaptureWidget::InitData()
{
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

void CVideoCaptureWidget::HideAllCtrl()
{
    for (QWidget *child : m_ui.widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != m_ui.m_btnSave && child != m_ui.m_btnRefresh)
            child->hide();
}

void CVideoCaptureWidget::Translate()
{
    const struct {
        QAbstractButton *button;
        QLabel *label;
        const char *key;
    } texts[] = {
        {m_ui.m_ckHorReverse, nullptr, QT_TR_NOOP("Config.HorReverse")},
        {m_ui.m_ckVerReverse, nullptr, QT_TR_NOOP("Config.VerReverse")},
        {nullptr, m_ui.m_lbExposure, QT_TR_NOOP("Config.ExposureType")},
        {nullptr, m_ui.m_lbShutter, QT_TR_NOOP("Config.Shutter")},
        {nullptr, m_ui.m_lbExposureTime, QT_TR_NOOP("Config.ExposManualTime")},
        {nullptr, m_ui.m_lbbadcor, QT_TR_NOOP("Config.BadCorr")},
        {nullptr, m_ui.m_lbShadeCorr, QT_TR_NOOP("Config.ShadeCorr")},
        {nullptr, m_ui.m_lbWiteBalance, QT_TR_NOOP("Config.WhiteBalanceMode")},
        {nullptr, m_ui.m_lbTempColor, QT_TR_NOOP("Config.TempColor")},
        {nullptr, m_ui.m_lbYuvRange, QT_TR_NOOP("Config.YUVRange")},
        {nullptr, m_ui.m_lbIRCut, QT_TR_NOOP("Config.IRCut")},
        {nullptr, m_ui.m_lbPAAmode, QT_TR_NOOP("Config.PAAModel")},
        {nullptr, m_ui.m_lbColor2whiteback, QT_TR_NOOP("Config.Color2WhiteBlack")},
        {nullptr, m_ui.m_lbWDR, QT_TR_NOOP("Config.WDR")},
        {nullptr, m_ui.m_lbbklightcomp, QT_TR_NOOP("Config.BKlightComp")},
        {nullptr, m_ui.m_lbsdloopbackout, QT_TR_NOOP("Config.SDLoopBackOut")},
        {nullptr, m_ui.m_lbGammaAdjust, QT_TR_NOOP("Config.GammaAdjust")},
        {nullptr, m_ui.m_lbfrmaccumlate, QT_TR_NOOP("Config.FrmAccumulate")},
        {nullptr, m_ui.m_lblightinhibition, QT_TR_NOOP("Config.LightInhibition")},
        {nullptr, m_ui.m_lbExposManualGain, QT_TR_NOOP("Config.ExposManualGain")},
        {nullptr, m_ui.m_lbScene, QT_TR_NOOP("Config.Scene")},
        {nullptr, m_ui.m_lbFocusType, QT_TR_NOOP("Config.FocusType")},
        {nullptr, m_ui.m_lbFocusMode, QT_TR_NOOP("Config.FocusMode")},
        {nullptr, m_ui.m_lbMiniFocusDist, QT_TR_NOOP("Config.MinFocusDist")},
        {m_ui.m_btnSave, nullptr, QT_TR_NOOP("Config.Save")},
        {m_ui.m_btnRefresh, nullptr, QT_TR_NOOP("Config.Refresh")},
    };
    for (const auto &t : texts) {
        const QString text = CMultiLanguage::ConvertString(QLatin1String(t.key));
        if (t.button)
            t.button->setText(text);
        else
            t.label->setText(text);
    }
}

uint32_t CVideoCaptureWidget::AbilityWord(int offset) const
{
    uint32_t value = 0;
    std::memcpy(&value, m_ability + offset, sizeof value);
    return value;
}

bool CVideoCaptureWidget::ListsForBits3And4() const
{
    const uint32_t type = CameraType();
    return type >= 2 && type <= 7;
}

bool CVideoCaptureWidget::ListsForBits6And7() const
{
    const uint32_t type = CameraType();
    return type == 2 || type == 3 || type == 6 || type == 7;
}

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
        if (i < 32 && !((mask >> i) & 1u))
            continue;
        texts << CamChoiceText(choices->items[i]);
        values.push_back(static_cast<unsigned long>(choices->items[i].value));
    }
    InitComBox(ConfControlId(combo), texts, texts.size(), 0, values.data());
    if (choices->labelKey)
        label->setText(CMultiLanguage::ConvertString(QLatin1String(choices->labelKey)));
}

void CVideoCaptureWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.VideoCaptureCfg"));
    verticalLayout->addWidget(m_ui.widget);
    Translate();

    // A camera that cannot answer shows only the buttons.
    std::memset(m_ability, 0, sizeof m_ability);
    if (ConfigureWidget::HostGet(CFG_ABILITY, 1, nullptr, m_ability) != 0)
        std::memset(m_ability, 0, sizeof m_ability);

    m_ui.m_ckHorReverse->setVisible(HasBit(0));
    m_ui.m_ckVerReverse->setVisible(HasBit(1));
    const struct {
        int bit;
        QLabel *label;
        QComboBox *combo;
        CamList list;
    } rows[] = {
        {2, m_ui.m_lbExposure, m_ui.m_cmbExposure, CamList::Exposure},
        {22, m_ui.m_lbShutter, m_ui.m_cmbShutter, CamList::Shutter},
        {20, m_ui.m_lbExposureTime, m_ui.m_cmbExposureTime, CamList::ExposureTime},
        {21, m_ui.m_lbExposManualGain, m_ui.m_cmbExposManualGain, CamList::ManualGain},
        {18, m_ui.m_lbbklightcomp, m_ui.m_cmbBKlightcomp, CamList::BackLightComp},
        {25, m_ui.m_lblightinhibition, m_ui.m_cmblightinhibition, CamList::LightInhibition},
        {5, m_ui.m_lbWiteBalance, m_ui.m_cmbWhiteBalance, CamList::WhiteBalance},
        {8, m_ui.m_lbScene, m_ui.m_cmbScene, CamList::Scene},
        {9, m_ui.m_lbTempColor, m_ui.m_cmbTempColor, CamList::TempColor},
        {10, m_ui.m_lbYuvRange, m_ui.m_cmbYUVRange, CamList::YuvRange},
        {11, m_ui.m_lbIRCut, m_ui.m_cmbIRCut, CamList::IrCut},
        {12, m_ui.m_lbPAAmode, m_ui.m_cmbPAAmode, CamList::PaaMode},
        {13, m_ui.m_lbColor2whiteback, m_ui.m_cmbColor2whiteback, CamList::ColourMode},
        {17, m_ui.m_lbWDR, m_ui.m_cmbWDR, CamList::Wdr},
        {19, m_ui.m_lbsdloopbackout, m_ui.m_cmbSDLoopBackOut, CamList::SdLoopBack},
        {14, m_ui.m_lbFocusMode, m_ui.m_cmbFocusMode, CamList::FocusMode},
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
             m_ui.m_lbGammaAdjust, m_ui.m_cmbGammaAdjust, m_ui.m_lbAeSensitivity, m_ui.m_edAeSensitivity,
             m_ui.m_lb71, m_ui.m_lbfrmaccumlate, m_ui.m_cmbfrmaccumlate, m_ui.m_lbBackLight,
             m_ui.m_edBackLight, m_ui.m_lb81, m_ui.m_lbMiniFocusDist, m_ui.m_cmbMiniFocusDist,
             m_ui.m_lbShadeCorr, m_ui.m_edShadeCorr, m_ui.m_lbFocusType, m_ui.m_cmbFocusType, m_ui.m_lbbadcor,
             m_ui.m_edbadcor})
        w->hide();
    const auto showEdit = [](std::initializer_list<QWidget *> widgets) {
        for (QWidget *w : widgets)
            w->show();
    };
    if (HasBit(3)) {
        if (ListsForBits3And4())
            ShowListRow(m_ui.m_lbGammaAdjust, m_ui.m_cmbGammaAdjust, CamList::Gamma);
        else
            showEdit({m_ui.m_lbAeSensitivity, m_ui.m_edAeSensitivity, m_ui.m_lb71});
    }
    if (HasBit(4)) {
        if (ListsForBits3And4())
            ShowListRow(m_ui.m_lbfrmaccumlate, m_ui.m_cmbfrmaccumlate, CamList::FrameAccumulate);
        else
            showEdit({m_ui.m_lbBackLight, m_ui.m_edBackLight, m_ui.m_lb81});
    }
    if (HasBit(6)) {
        if (ListsForBits6And7())
            ShowListRow(m_ui.m_lbMiniFocusDist, m_ui.m_cmbMiniFocusDist, CamList::MinFocusDist);
        else
            showEdit({m_ui.m_lbShadeCorr, m_ui.m_edShadeCorr});
    }
    if (HasBit(7)) {
        if (ListsForBits6And7())
            ShowListRow(m_ui.m_lbFocusType, m_ui.m_cmbFocusType, CamList::FocusType);
        else
            showEdit({m_ui.m_lbbadcor, m_ui.m_edbadcor});
    }

    // The edits write one byte: a device bound above 255 is capped, and the
    // hints show the bound the edit keeps.
    const unsigned aeTop = std::min<uint32_t>(AbilityWord(kCamAeSensitivityMaxAt), kCamEditTop);
    const unsigned backTop = std::min<uint32_t>(AbilityWord(kCamBackLightMaxAt), kCamEditTop);
    m_ui.m_lb71->setText(tr("0~%1").arg(aeTop));
    m_ui.m_lb81->setText(tr("0~%1").arg(backTop));
    m_ui.m_edAeSensitivity->setValidator(new CamByteValidator(aeTop, this));
    m_ui.m_edBackLight->setValidator(new CamByteValidator(backTop, this));
    m_ui.m_edShadeCorr->setValidator(new CamByteValidator(kCamEditTop, this));
    m_ui.m_edbadcor->setValidator(new CamByteValidator(kCamEditTop, this));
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
        bind(m_ui.m_ckHorReverse, XC_CHECKBOX, 0, XT_UINT8);
    if (HasBit(1))
        bind(m_ui.m_ckVerReverse, XC_CHECKBOX, 1, XT_UINT8);
    if (HasBit(2))
        bindList(m_ui.m_cmbExposure, 2);
    if (HasBit(3)) {
        if (ListsForBits3And4())
            bindList(m_ui.m_cmbGammaAdjust, 3);
        else
            bind(m_ui.m_edAeSensitivity, XC_LINEEDIT, 3, XT_UINT8);
    }
    if (HasBit(4)) {
        if (ListsForBits3And4())
            bindList(m_ui.m_cmbfrmaccumlate, 4);
        else
            bind(m_ui.m_edBackLight, XC_LINEEDIT, 4, XT_UINT8);
    }
    if (HasBit(5))
        bindList(m_ui.m_cmbWhiteBalance, 5);
    // Byte 6 carries the manual gain when the camera offers it; the bit-6
    // control then shows, but may not write the same byte.
    QWidget *bit6Control = ListsForBits6And7() ? static_cast<QWidget *>(m_ui.m_cmbMiniFocusDist)
                                               : static_cast<QWidget *>(m_ui.m_edShadeCorr);
    if (HasBit(6) && HasBit(21)) {
        bit6Control->setEnabled(false);
    } else if (HasBit(6)) {
        if (ListsForBits6And7())
            bindList(m_ui.m_cmbMiniFocusDist, 6);
        else
            bind(m_ui.m_edShadeCorr, XC_LINEEDIT, 6, XT_UINT8);
    }
    if (HasBit(7)) {
        if (ListsForBits6And7())
            bindList(m_ui.m_cmbFocusType, 7);
        else
            bind(m_ui.m_edbadcor, XC_LINEEDIT, 7, XT_UINT8);
    }
    const struct {
        int bit;
        QComboBox *combo;
        int offset;
    } lists[] = {
        {8, m_ui.m_cmbScene, 12},
        {9, m_ui.m_cmbTempColor, 13},
        {10, m_ui.m_cmbYUVRange, 14},
        {11, m_ui.m_cmbIRCut, 15},
        {12, m_ui.m_cmbPAAmode, 16},
        {13, m_ui.m_cmbColor2whiteback, 17},
        {14, m_ui.m_cmbFocusMode, 18},
        {17, m_ui.m_cmbWDR, 19},
        {18, m_ui.m_cmbBKlightcomp, 20},
        {19, m_ui.m_cmbSDLoopBackOut, 21},
        {21, m_ui.m_cmbExposManualGain, 6},
        {22, m_ui.m_cmbShutter, 23},
        {25, m_ui.m_cmblightinhibition, 22},
    };
    for (const auto &l : lists)
        if (HasBit(l.bit))
            bindList(l.combo, l.offset);
    if (HasBit(20))
        bindList(m_ui.m_cmbExposureTime, 8, XT_UINT32);
}

bool CVideoCaptureWidget::SetParamToWnd()
{
    const bool shown = CConfigureBase::SetParamToWnd();
    // Byte 6 belongs to the manual gain then: its other control shows the
    // byte, disabled and unbound.
    if (HasBit(6) && HasBit(21)) {
        if (ListsForBits6And7()) {
            QComboBox *list = m_ui.m_cmbMiniFocusDist;
            list->setCurrentIndex(list->findData(QVariant::fromValue<qlonglong>(m_record[6])));
        } else {
            m_ui.m_edShadeCorr->setText(QString::number(static_cast<unsigned>(m_record[6])));
        }
    }
    const int exposure = m_ui.m_cmbExposure->currentIndex();
    const int backLight = m_ui.m_cmbBKlightcomp->currentIndex();
    const int inhibition = m_ui.m_cmblightinhibition->currentIndex();
    slot_ExposureTypeIndex(exposure);
    slot_BKLightCompIndex(backLight);
    slot_LightInhibitionIndex(inhibition);
    return shown;
}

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

void CVideoCaptureWidget::slot_ExposureTypeIndex(int index)
{
    const int64_t e = ItemValue(m_ui.m_cmbExposure, index);
    const uint32_t type = CameraType();
    if (type == 1)
        return;
    if (type == 7) {
        m_ui.m_cmbExposureTime->setEnabled(e != 0);
        return;
    }
    const int64_t b = CurrentValue(m_ui.m_cmbBKlightcomp);
    const int64_t l = CurrentValue(m_ui.m_cmblightinhibition);
    switch (ExposureVariant()) {
    case 29:
        m_ui.m_cmbScene->setEnabled(e == 1);
        m_ui.m_cmbShutter->setEnabled(e == 2);
        m_ui.m_cmbExposureTime->setEnabled(e == 3);
        m_ui.m_cmbExposManualGain->setEnabled(e == 3);
        m_ui.m_cmbBKlightcomp->setEnabled((e == 1 || e == 2) && l <= 0);
        m_ui.m_cmblightinhibition->setEnabled((e == 1 || e == 2) && b <= 0);
        break;
    case 3:
        m_ui.m_cmbScene->setEnabled(e == 1);
        m_ui.m_cmbShutter->setEnabled(e == 1);
        m_ui.m_cmblightinhibition->setEnabled(e == 1);
        m_ui.m_cmbBKlightcomp->setEnabled(e == 1);
        m_ui.m_cmbExposureTime->setEnabled(e == 2);
        m_ui.m_cmbExposManualGain->setEnabled(e == 2);
        break;
    default:
        break;
    }
}

void CVideoCaptureWidget::slot_BKLightCompIndex(int index)
{
    const int64_t b = ItemValue(m_ui.m_cmbBKlightcomp, index);
    if (CameraType() == 7)
        return;
    const int32_t variant = ExposureVariant();
    if (variant != 29 && variant != 3)
        return;
    if (b != 0)
        m_ui.m_cmblightinhibition->setCurrentIndex(0);
    const int64_t e = CurrentValue(m_ui.m_cmbExposure);
    const bool modeAllows = variant == 29 ? (e == 1 || e == 2) : e == 1;
    m_ui.m_cmblightinhibition->setEnabled(b <= 0 && modeAllows);
}

void CVideoCaptureWidget::slot_LightInhibitionIndex(int index)
{
    const int64_t l = ItemValue(m_ui.m_cmblightinhibition, index);
    const uint32_t type = CameraType();
    if (type == 1 || type == 7)
        return;
    const int32_t variant = ExposureVariant();
    if (variant != 29 && variant != 3)
        return;
    if (l != 0)
        m_ui.m_cmbBKlightcomp->setCurrentIndex(0);
    const int64_t e = CurrentValue(m_ui.m_cmbExposure);
    const bool modeAllows = variant == 29 ? (e == 1 || e == 2) : e == 1;
    m_ui.m_cmbBKlightcomp->setEnabled(l <= 0 && modeAllows);
}

CConfigureBase *CreateVideoCaptureWidget(QWidget *window, int code)
{
    return new CVideoCaptureWidget(window, code);
}

} // namespace wdconf
