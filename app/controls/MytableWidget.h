#pragma once

#include <QTableWidget>

class XMLTask;
class XMLWindow;

// A table of the channels of a tour task's windows: per row (after the
// window number in multi-window mode) the device name, the channel number,
// the stay time and the stream flag. GUI thread.
class CMytableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit CMytableWidget(QWidget *parent = nullptr);
    CMytableWidget(int rows, int columns, QWidget *parent = nullptr);

    // Inserts a filled row at rowSingle (rowMulti in multi-window mode);
    // -1 appends.
    void InsertItem(int window, char *name, int channel, int stayTime, int stream, int &rowSingle, int &rowMulti);
    void DeleteItem(int row);
    // Shows the channels of the task's windows (below windowLimit); null
    // clears the table.
    void ShowSubItems(XMLTask *task, int windowLimit);
    void ShowSubItemsOfWindow(XMLWindow *window);
    // Multi-window mode only (-1 or 0 otherwise).
    int GetSubItemIndex(int window, int n) const;
    int GetSubItemsofWindow(int row) const;
    int GetFirstItemofWnd(int window) const;

signals:
    void sig_rbtnPressed();

public slots:
    void slot_ItemChange(QTableWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;

protected:
    // No operation sets these: single-window mode, window 0.
    int m_bMultiWindow = 0; // column 0 holds the 1-based window number
    int m_windowIndex = 0;  // the window shown in single-window mode

private:
    // The 1-based window number of a row (multi-window mode).
    int WindowOfRow(int row) const;
    void FillRow(int row, const QStringList &texts);
};
