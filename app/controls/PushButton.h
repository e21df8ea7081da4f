#pragma once

#include <QToolButton>

// A tool button that carries a PTZ command code: it reports (code, 0) when
// pressed and (code, 1) when released, or in toggle mode (code, 0) or
// (code, 1) by its checked state after a click. Bold while pressed or
// checked. Without a code it sends nothing. GUI thread.
class CPushButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);
    // The text is not used.
    CPushButton(const QString &text, QWidget *parent);

    void SetPtzCommand(int command);
    // Checks or unchecks the button (bold when checked) without a command.
    void SetBtnChecked(bool checked);

    // Toggle mode, set directly by the owner.
    bool m_bToggle = false;

signals:
    // The command code, then 0 for start or 1 for stop.
    void sig_btnClick(int command, int action);
    void sig_btnChecked(bool checked);

public slots:
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetWeight(QFont::Weight weight);

    bool m_bHover = false;
    bool m_bHasCommand = false;
    int m_ptzCommand = 0;
};
