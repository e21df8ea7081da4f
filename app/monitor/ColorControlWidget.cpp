/*
 * Sends the colour values of four sliders to the monitor handle and shows the values that are
 * announced in return. A move of one slider sends the complete set, with the other three read from
 * their sliders. In the other direction RefreshChannelPage requests the values of a live pane, and
 * the tools widget's sig_setColor brings announced values to slot_SetColorPose, which sets sliders
 * and number labels through SetAll. A pane that is not live shows the middle position.
 */
#include "ColorControlWidget.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MonitorHandle.h"
#include "MySlider.h"
#include "ToolsWidget.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// The sliders run from 1 to 128, whose exact middle is 64.5; 64 is the whole number below it.
constexpr int kColourMiddle = 64;
}

CColorControlWidget::CColorControlWidget(QWidget *parent) : QWidget(parent)
{
    // Has to come first: the style methods only place the existing controls in a grid, and the
    // connections below need the sliders.
    MakeControls();
    switch (CGlobalAppData::Instance()->GetOEMType()) {
    case CGlobalAppData::OEM_MIRENU:
        InitMirenuStyle();
        break;
    case CGlobalAppData::OEM_TARVO:
        InitDefaultStyle();
        setStyleSheet(QStringLiteral("color:rgb(255,255,255);"));
        break;
    default:
        InitDefaultStyle();
        break;
    }
    const std::pair<CMySlider *, QLabel *> pairs[] = {{m_sliderBrightness, m_valBrightness},
                                                      {m_sliderHue, m_valHue},
                                                      {m_sliderContrast, m_valContrast},
                                                      {m_sliderSaturation, m_valSaturation}};
    // Shows the operator's moves in the number labels; qOverload selects the int version of
    // setNum, which also exists for double.
    for (const auto &[slider, value] : pairs)
        connect(slider, &CMySlider::valueChanged, value, qOverload<int>(&QLabel::setNum));
    connect(m_sliderBrightness, &CMySlider::valueChanged, this, &CColorControlWidget::slot_ColorChanged);
    connect(m_sliderHue, &CMySlider::valueChanged, this, &CColorControlWidget::slot_HueChanged);
    connect(m_sliderContrast, &CMySlider::valueChanged, this, &CColorControlWidget::slot_ContrastChanged);
    connect(m_sliderSaturation, &CMySlider::valueChanged, this, &CColorControlWidget::slot_SaturationChanged);
    // The values are announced on the message thread: queued to this page.
    if (auto *tools = qobject_cast<CToolsWidget *>(parent))
        connect(tools, &CToolsWidget::sig_setColor, this, &CColorControlWidget::slot_SetColorPose,
                Qt::QueuedConnection);
}

void CColorControlWidget::MakeControls()
{
    // The keys are only marked by QT_TR_NOOP; the text is looked up here, when the label is made.
    const auto label = [this](const char *key) { return new QLabel(Tr(key), this); };
    m_lbBrightness = label(QT_TR_NOOP("Brightness:"));
    m_lbHue = label(QT_TR_NOOP("hue:"));
    m_lbContrast = label(QT_TR_NOOP("contrast:"));
    m_lbSaturation = label(QT_TR_NOOP("saturation:"));
    // The loop runs over the addresses of the members, so that it can store the new sliders in
    // them.
    for (CMySlider **slider : {&m_sliderBrightness, &m_sliderHue, &m_sliderContrast, &m_sliderSaturation}) {
        *slider = new CMySlider(this);
        (*slider)->setRange(1, 128);
        (*slider)->setValue(kColourMiddle);
    }
    // The labels get their first number directly, because the sliders are not connected to them
    // yet.
    for (QLabel **value : {&m_valBrightness, &m_valHue, &m_valContrast, &m_valSaturation})
        *value = new QLabel(QString::number(kColourMiddle), this);
}

// Lays out one row per colour value, with name, slider and number in columns 0 to 2. The grid
// becomes the layout of this widget, and a widget holds one layout, so just one of the two style
// methods may run, and once.
void CColorControlWidget::InitDefaultStyle()
{
    m_grid = new QGridLayout(this);
    m_grid->setHorizontalSpacing(2);
    const std::tuple<QLabel *, CMySlider *, QLabel *> rows[] = {
        {m_lbBrightness, m_sliderBrightness, m_valBrightness},
        {m_lbHue, m_sliderHue, m_valHue},
        {m_lbContrast, m_sliderContrast, m_valContrast},
        {m_lbSaturation, m_sliderSaturation, m_valSaturation},
    };
    int row = 0;
    for (const auto &[name, slider, value] : rows) {
        m_grid->addWidget(name, row, 0);
        m_grid->addWidget(slider, row, 1);
        m_grid->addWidget(value, row, 2);
        ++row;
    }
}

// Uses two grid rows per colour value: the name alone, then slider and number below it. Contrast
// comes before hue here, unlike in the default style.
void CColorControlWidget::InitMirenuStyle()
{
    m_grid = new QGridLayout(this);
    m_grid->setHorizontalSpacing(2);
    m_grid->setVerticalSpacing(2);
    m_grid->setAlignment(Qt::AlignCenter);
    const std::tuple<QLabel *, CMySlider *, QLabel *> rows[] = {
        {m_lbBrightness, m_sliderBrightness, m_valBrightness},
        {m_lbContrast, m_sliderContrast, m_valContrast},
        {m_lbHue, m_sliderHue, m_valHue},
        {m_lbSaturation, m_sliderSaturation, m_valSaturation},
    };
    int row = 0;
    for (const auto &[name, slider, value] : rows) {
        // The row moves on after the name and again after the number. For contrast, the second
        // entry, the name goes to row 2 and slider and number to row 3.
        m_grid->addWidget(name, row++, 0);
        m_grid->addWidget(slider, row, 0);
        m_grid->addWidget(value, row++, 1);
    }
}

// The changed value comes from the signal and the rest from the sliders. SetColor takes
// brightness, contrast, saturation, hue, which is not the order of the rows on the page; the same
// holds for the three slots below.
void CColorControlWidget::slot_ColorChanged(int brightness)
{
    CMonitorHandle::Instance()->SetColor(brightness, m_sliderContrast->value(), m_sliderSaturation->value(),
                                         m_sliderHue->value());
}

void CColorControlWidget::slot_HueChanged(int hue)
{
    CMonitorHandle::Instance()->SetColor(m_sliderBrightness->value(), m_sliderContrast->value(),
                                         m_sliderSaturation->value(), hue);
}

void CColorControlWidget::slot_ContrastChanged(int contrast)
{
    CMonitorHandle::Instance()->SetColor(m_sliderBrightness->value(), contrast, m_sliderSaturation->value(),
                                         m_sliderHue->value());
}

void CColorControlWidget::slot_SaturationChanged(int saturation)
{
    CMonitorHandle::Instance()->SetColor(m_sliderBrightness->value(), m_sliderContrast->value(), saturation,
                                         m_sliderHue->value());
}

void CColorControlWidget::SetAll(int brightness, int contrast, int saturation, int hue)
{
    // CMySlider reports only the operator's changes, so nothing is sent back.
    m_sliderBrightness->setValue(brightness);
    m_sliderContrast->setValue(contrast);
    m_sliderSaturation->setValue(saturation);
    m_sliderHue->setValue(hue);
    // The labels are set by hand because the sliders stay silent here, so the connections that
    // normally update the numbers do not run.
    m_valBrightness->setNum(brightness);
    m_valContrast->setNum(contrast);
    m_valSaturation->setNum(saturation);
    m_valHue->setNum(hue);
}

void CColorControlWidget::slot_SetColorPose(int brightness, int contrast, int saturation, int hue)
{
    SetAll(brightness, contrast, saturation, hue);
}

// A pane without a record changes nothing. For a live pane the sliders keep their old positions
// until the values are announced; for any other pane they go to 64 at once, without sending a
// colour.
void CColorControlWidget::RefreshChannelPage(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return;
    bool live = false;
    {
        auto lock = info->Lock();
        live = info->state == CPlayWndInfo::STATE_LIVE;
    }
    if (live)
        CMonitorHandle::Instance()->GetColor(info);
    else
        SetAll(kColourMiddle, kColourMiddle, kColourMiddle, kColourMiddle);
}
