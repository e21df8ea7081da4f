#pragma once

#include <QFrame>

class CShapeWidget;
class CTimerLine;

// A time slider of the playback timeline: a scale of 24 hours (day slider,
// kind 0, range 86400 s) or 60 minutes (hour slider, kind 1, range 3600 s),
// a colour strip under it and a thumb whose position gives the value.
// The scale runs from x 16 to lastX = 16 + n·((W − 32) div n); the strip and
// thumb are laid out again at the first paint after each resize, the thumb
// keeping its relative place. GUI thread only.
class CTimerSlider : public QFrame {
    Q_OBJECT
public:
    explicit CTimerSlider(QWidget *parent = nullptr);

    // Once, after construction: the range in seconds and the kind; creates
    // the strip with as many entries.
    void InitCoulourNum(int range, int kind);
    // Copies as many colours as the strip holds.
    void SetTimePeriod(const unsigned int *colours);
    // The value, without moving the thumb.
    void SetCurrentColor(int value) { m_value = value; }
    // True while the thumb is held with the left button.
    bool bPressed() const;
    // The value of a thumb at x, as a drag reports it; no signal.
    void OnSliderMoved(int x, int y);

    int Value() const { return m_value; }
    int Range() const { return m_range; }
    CTimerLine *Line() const { return m_line; }
    CShapeWidget *Thumb() const { return m_thumb; }
    // The thumb's x for a value, with the current layout.
    int ThumbX(int value) const;

signals:
    void sig_SliderMoved(int value);
    void sig_SliderReleased(int value);
    void sig_MouseDbCLick(int value);

public slots:
    void slot_BtnRelease(int x, int y);
    void slot_BtnMoved(int x, int y);
    // Places the thumb for a value set by the other slider of the timeline.
    void slot_SetCurNum(int value);
    // Puts the thumb's centre on a double-clicked x of the strip.
    void slot_MouseDbClice(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // right − left − half: the thumb's travel in pixels.
    int Travel() const;
    int ValueAt(int x) const;
    void PlaceThumb(int x);

    CTimerLine *m_line = nullptr;
    CShapeWidget *m_thumb = nullptr;
    int m_kind = 0;
    int m_range = 0;
    int m_value = 0;
    int m_left = 0;
    int m_right = 0;
    int m_thumbTop = 0;
    int m_thumbWidth = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_relayout = false;
};
