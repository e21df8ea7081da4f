#pragma once

#include <QWidget>

class QToolButton;

// The operation column of a result row: a Play link, and a Download link for
// files on a device. Each link reports the row the cell was built for.
class COpratingCell : public QWidget
{
    Q_OBJECT
public:
    // twoButtons: not 0 adds the Download link.
    COpratingCell(int row, QWidget *parent, int twoButtons);

    QToolButton *playButton() const { return m_btnPlay; }
    // Null for a cell with the Play link alone.
    QToolButton *downloadButton() const { return m_btnDown; }

signals:
    void play(int row);
    void download(int row);

public slots:
    void onPlay();
    void onDowload();

private:
    int m_row;
    QToolButton *m_btnPlay = nullptr;
    QToolButton *m_btnDown = nullptr;
};
