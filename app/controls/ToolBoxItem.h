#pragma once

#include <QRgb>
#include <QToolButton>

// A header of CMyToolBox: a skinned checkable button with its title painted
// over the skin picture; checking it shows its page. A left press only
// reports pressed(this): the header never toggles itself. GUI thread.
class CToolBoxItem : public QToolButton
{
    Q_OBJECT
public:
    // The skin group is "ItemTitle_type<pictureType>" of PicSetting.Conf.
    CToolBoxItem(const QString &title, QWidget *page, int pictureType);

    // The page this header opens; a page is hidden when set.
    void setWidget(QWidget *page);
    QWidget *widget() const { return m_page; }
    // Shows or hides the page, bold when checked, then checks the button.
    // Hides QAbstractButton::setChecked.
    void setChecked(bool checked);

signals:
    void pressed(QWidget *header);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_page = nullptr;
    int m_pictureType = 0;
    int m_textIndent = 10; // pixels from the left edge
    QString m_title;
    bool m_bHover = false;
    QRgb m_normalColor = 0;
    QRgb m_checkedColor = 0;
};
