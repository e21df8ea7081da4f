#pragma once

#include <QToolButton>

namespace wdconf {

// A navigation button: carries a page code and sends it when clicked.
class CQonToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit CQonToolButton(QWidget *parent = nullptr);

    void SetBtnID(int id) { m_btnID = id; }
    int GetBtnID() const { return m_btnID; }

signals:
    void sig_clicked(int id);

public slots:
    void slot_click();

private:
    int m_btnID = 0;
};

} // namespace wdconf
