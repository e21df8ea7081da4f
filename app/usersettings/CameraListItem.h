#pragma once

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The form of a camera list entry: a bold camera name with a start-time and
// an end-time line, a save button and a number button. Its texts are
// design-time placeholders.
class Ui_CCameraListItem
{
public:
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QWidget *item);
    void retranslateUi(QWidget *item);
};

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
