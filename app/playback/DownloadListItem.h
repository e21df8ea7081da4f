#pragma once

#include "MyListItem.h"

#include <memory>

class Ui_CDownloadListItem;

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

private:
    std::unique_ptr<Ui_CDownloadListItem> ui;
};
