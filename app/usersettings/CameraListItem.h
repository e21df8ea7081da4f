#pragma once

#include <QWidget>

#include <memory>

class Ui_CCameraListItem;

// A list entry for one camera's time span, ready for a list that is to use
// it; nothing shows it yet, and its buttons are connected to nothing. GUI thread.
class CCameraListItem : public QWidget
{
    Q_OBJECT
public:
    explicit CCameraListItem(QWidget *parent = nullptr);
    ~CCameraListItem() override;

private:
    std::unique_ptr<Ui_CCameraListItem> m_ui;
};
