#pragma once

#include <QWidget>

class CMySlider;
class QGridLayout;
class QLabel;

// The colour tool page (brightness, contrast, saturation, hue of the active
// live pane). No tab shows it yet; it is wired completely. GUI thread.
class CColorControlWidget : public QWidget
{
    Q_OBJECT
public:
    // parent: the tools widget, whose sig_setColor it follows.
    explicit CColorControlWidget(QWidget *parent = nullptr);

    void RefreshChannelPage(int pane);
    void InitDefaultStyle();
    void InitMirenuStyle();

    CMySlider *BrightnessSlider() const { return m_sliderBrightness; }
    CMySlider *ContrastSlider() const { return m_sliderContrast; }
    CMySlider *SaturationSlider() const { return m_sliderSaturation; }
    CMySlider *HueSlider() const { return m_sliderHue; }

public slots:
    void slot_ColorChanged(int brightness);
    void slot_HueChanged(int hue);
    void slot_ContrastChanged(int contrast);
    void slot_SaturationChanged(int saturation);
    void slot_SetColorPose(int brightness, int contrast, int saturation, int hue);

private:
    void MakeControls();
    void SetAll(int brightness, int contrast, int saturation, int hue);

    QGridLayout *m_grid = nullptr;
    QLabel *m_lbBrightness = nullptr;
    QLabel *m_lbHue = nullptr;
    QLabel *m_lbContrast = nullptr;
    QLabel *m_lbSaturation = nullptr;
    CMySlider *m_sliderBrightness = nullptr;
    CMySlider *m_sliderHue = nullptr;
    CMySlider *m_sliderContrast = nullptr;
    CMySlider *m_sliderSaturation = nullptr;
    QLabel *m_valBrightness = nullptr;
    QLabel *m_valHue = nullptr;
    QLabel *m_valContrast = nullptr;
    QLabel *m_valSaturation = nullptr;
};
