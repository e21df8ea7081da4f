#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class CMyHeaderLabel;
class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;

// A row of a CMyCtrlTable: its cells in a splitter whose column widths
// follow the table's header, a small "X" close button, and a hidden centre
// pane. A press on a cell expands the row (cells hidden, centre pane shown
// under its title line); a press on the title collapses it. The centre pane
// holds a three-line detail grid (device model, address, port) or the
// creator's own widget. GUI thread.
class CMyTableItem : public QFrame
{
    Q_OBJECT
public:
    // A row with the detail grid.
    explicit CMyTableItem(QWidget *parent = nullptr);
    // A row whose centre pane holds custom (which it takes); no detail grid.
    CMyTableItem(QWidget *custom, QWidget *parent);

    // Cell j gets texts[j] (cells without a text keep theirs); the centre
    // title the only text of a one-text list, else the second text.
    void setBaseImfomation(const QStringList &texts);
    // The detail grid's values, in the order model, address, port.
    void setExtendInformation(const QStringList &texts);
    // The cells' texts, then the detail grid's values (rows that have one).
    QStringList getInformations() const;
    // Replaces the cells with count empty ones; only the handle before the
    // last cell can be dragged.
    void setHeaderLabels(int count);
    void setExpanded(bool expanded);
    void setCloseBtnVisible(bool visible);
    void clear();

    int key() const { return m_key; }
    void setKey(int key) { m_key = key; }

signals:
    // The mouse was released on the close button: with the row's key and a
    // flag the receiver sets when it removed the row.
    void released(int key, bool &removed);

public slots:
    void setSizes(QList<int> &sizes);
    void deleteSelf();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    virtual void setupCenterWidget();

private:
    void BuildFrame();

    QSplitter *m_header = nullptr;
    QList<CMyHeaderLabel *> m_headerLabels;
    QWidget *m_center = nullptr;
    QLabel *m_centerTitle = nullptr;
    QLabel *m_captionModel = nullptr;
    QLabel *m_captionAddress = nullptr;
    QLabel *m_captionPort = nullptr;
    QLabel *m_values[3] = {};
    QWidget *m_customWidget = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_centerLayout = nullptr;
    QToolButton *m_closeButton = nullptr;
    int m_key = -1;
};
