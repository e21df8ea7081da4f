#pragma once

#include <QLabel>

namespace wdconf {

// The clickable title of a navigation group. Kind 0 shows the skin's group
// picture; any other kind is a plain 20-pixel bar. A left press toggles the
// checked flag.
class CElaticTitle : public QLabel {
    Q_OBJECT
public:
    CElaticTitle(const QString &text, int kind);
    explicit CElaticTitle(QWidget *parent = nullptr);

    // Kind 1, the text in bold, the title as wide as the text plus 18.
    void setTitle(const QString &text);
    bool isChecked() const { return m_checked; }
    int Kind() const { return m_kind; }
    QLabel *TextLabel() const { return m_text; }

signals:
    void clicked();
    void checked(bool on);

public slots:
    void setChecked(bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void BuildTextLabel(int leftMargin);

    QLabel *m_text = nullptr;
    int m_kind = 0;
    bool m_checked = false;
};

} // namespace wdconf
