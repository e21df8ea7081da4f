#pragma once

#include <QRgb>
#include <QToolButton>

// A checkable tool button that paints its own text (bold when checked, in
// the skin's selected colour when checked or under the pointer) and shows or
// hides an associated widget when it is checked or unchecked through
// setChecked. A plain CMyToolButton reports a left press as pressed(this)
// and is never pressed down by the mouse. GUI thread.
class CMyToolButton : public QToolButton
{
    Q_OBJECT
    // The painted text, over QAbstractButton's, for whoever reads a widget's
    // text by its property.
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    // text is painted by the button; widget is shown and hidden with the
    // checked state (not the Qt parent).
    CMyToolButton(const QString &text, QWidget *widget);
    explicit CMyToolButton(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Changes the painted text. Hides QAbstractButton::setText.
    void setText(const QString &text);

signals:
    void pressed(QWidget *button);

public slots:
    // Shows or hides the associated widget, sets the font weight, then checks
    // or unchecks the button. Hides QAbstractButton::setChecked.
    void setChecked(bool checked);
    // Stores the associated widget and hides it.
    void setWidget(QWidget *widget);
    void setStyleSheetParam(int borderWidth, unsigned int borderColor, unsigned int fontColor);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QString m_text;
    QWidget *m_widget = nullptr;
    QRgb m_fontColor = 0;
    QRgb m_checkedFontColor = 0;
    bool m_bHover = false;

private:
    void Init();
};
