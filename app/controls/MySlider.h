#pragma once

#include <QWidget>

#include <memory>

class Ui_CMySlider;

// A horizontal slider between a minus and a plus button. It reports the
// operator's changes only: every position of a drag, the position after a
// click on the groove, the value after minus or plus (unchanged at the ends
// of the range). Keyboard and wheel steps and setValue report nothing.
class CMySlider : public QWidget
{
    Q_OBJECT
public:
    explicit CMySlider(QWidget *parent = nullptr);
    ~CMySlider() override;

    void setRange(int minimum, int maximum);
    int value() const;
    void setShowBtn(bool show);
    void setBEnableTick(bool enable);

signals:
    void valueChanged(int value);

public slots:
    void setValue(int value);
    void slot_actionTriggered(int action);

private slots:
    void on_m_btnSub_clicked();
    void on_m_btnPlus_clicked();

private:
    std::unique_ptr<Ui_CMySlider> m_ui;
};
