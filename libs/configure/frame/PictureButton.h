#pragma once

#include <QPixmap>
#include <QStringList>
#include <QToolButton>

namespace wdconf {

// The skinned button of the configuration pages: a tool button whose face is
// a picture, and whose text colour a colour, chosen by its state. The
// enabled state goes through the button's own signal, sig_enable, which the
// button answers with its normal or disabled face. GUI thread.
class CPictureButton : public QToolButton {
    Q_OBJECT
public:
    // Index into the picture list.
    enum ButtonState {
        State_Normal = 0,
        State_Hover = 1,
        State_Click = 2,
        State_Disable = 3,
        State_CheckNormal = 4,
        State_CheckHover = 5,
        State_CheckClick = 6,
        State_CheckDisable = 7,
    };

    explicit CPictureButton(QWidget *parent = nullptr);

    // Pictures in the order normal, hover, click, disable and, for a
    // checkable button, check-normal, check-hover, check-click,
    // check-disable. Shows the current state's picture.
    void setStatePictures(QStringList &pictures);
    // Font colour texts of the same states in the same order.
    void setStateFonts(QStringList &fonts);
    // Shows one state's picture; ignored while fewer than 4 pictures are set.
    void setBackGround(ButtonState state);
    // Emits sig_enable(enabled), then enables or disables the widget. Hides
    // QWidget::setEnabled: call it on a CPictureButton.
    void setEnabled(bool enabled);

signals:
    void sig_enable(bool enabled);

public slots:
    void on_Enabled(bool enabled);
    void on_clicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool CheckedFace() const { return m_bCheckable && isChecked(); }
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }

    QStringList m_statePictures;
    QStringList m_stateFonts;
    QPixmap m_face;
    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bCheckable = false;
    bool m_bFontsSet = false;
    bool m_bToggleConnected = false;
};

} // namespace wdconf
