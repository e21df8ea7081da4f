#pragma once

#include <QLabel>

// The clickable title bar of a collapsible section, open when checked: a
// picture bar (type 0) whose background picture follows the state, or a
// text bar in bold with a black triangle at its right end, pointing right
// when closed and down when open. A left press toggles it unless presses are
// disabled. GUI thread.
class CEladticTitle : public QLabel
{
    Q_OBJECT
public:
    // A bar without parent showing text; type 0 is a picture bar, any other
    // value a text bar (height 20).
    CEladticTitle(const QString &text, int type);
    // For forms: an empty text bar.
    explicit CEladticTitle(QWidget *parent = nullptr);

    // Makes it a text bar showing text in bold, as wide as the text.
    void setTitle(const QString &text);
    void setEnablePress(bool enable);
    bool isChecked() const { return m_bChecked; }

signals:
    void clicked();
    void checked(bool open);

public slots:
    void setChecked(bool open);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bChecked = false;
    int m_type = 1;
    bool m_bEnablePress = true;
    QLabel m_title;
};
