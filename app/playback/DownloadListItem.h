#pragma once

#include "MyListItem.h"

#include <memory>

class QLabel;
class QProgressBar;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

// The widgets of one download row.
class Ui_CDownloadListItem
{
public:
    QVBoxLayout *m_vItemLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *m_lbIcon = nullptr;
    QLabel *m_lbCamera = nullptr;
    QToolButton *m_btnStop = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *m_lbSartTime = nullptr;
    QLabel *m_lbTo = nullptr;
    QLabel *m_lbEndTime = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *m_lbComplete = nullptr;
    QLabel *m_lbPercentage = nullptr;
    QProgressBar *m_ProgressBar = nullptr;

    void setupUi(QToolButton *row);
    void retranslateUi();
};

// One row of the download queue: camera, time span, completion and a
// progress bar (0 .. 1000), a stop/resume button and a delete button. Role
// 33 holds the entry id, role 34 the entry's status. GUI thread.
class CDownloadListItem : public CMyListItem
{
    Q_OBJECT
public:
    explicit CDownloadListItem(QWidget *parent = nullptr);
    ~CDownloadListItem() override;

    void setCamera(const QString &text);
    void setStartTime(const QString &text);
    void setEndTime(const QString &text);
    // "100%" also fills the bar.
    void setCompletePercentage(const QString &text);
    // position in tenths of a percent; the bar ignores values outside 0..1000.
    void setCompletePercentage(int position);
    // Role 34 (status) enables the stop button for 1 and 2 only.
    void setData(int role, const QVariant &value) override;

    Ui_CDownloadListItem *form() const { return ui.get(); }

signals:
    void pause(bool paused, CDownloadListItem *row);
    void start(bool started, CDownloadListItem *row);
    void remove(CDownloadListItem *row);

public slots:
    void on_m_btnStop_clicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui_CDownloadListItem> ui;
};
