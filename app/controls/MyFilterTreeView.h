#pragma once

#include <QTreeView>

class CMyFilterProxyModel;
class QLineEdit;
class QToolButton;

// A tree view with a search box in its header row: what the operator types
// filters the tree at once (CMyFilterProxyModel) and opens the top level so
// that matches show. It shows its own proxy over the model it is given. Left
// and right presses are reported as signals of their own. GUI thread.
class CMyFilterTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CMyFilterTreeView(QWidget *parent = nullptr);
    ~CMyFilterTreeView() override;

    // Makes model the source of the view's proxy.
    void setModel(QAbstractItemModel *model) override;

    // False: a double click only reports the current index, without expanding
    // or collapsing anything.
    bool m_bDefaultDoubleClick = true;

signals:
    // A left press on a row, before the row becomes current.
    void leftClicked(const QModelIndex &index, QMouseEvent *event);
    // A right press, with the current row after the press.
    void rightClicked(const QModelIndex &index);

protected slots:
    // Sets the filter: the text as a case-insensitive regular expression in
    // which a "." stands for itself.
    void patternChanged(const QString &text);
    // Filters with the text and expands the top level.
    void searchActived(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QLineEdit *m_searchLine;
    QToolButton *m_searchButton;
    CMyFilterProxyModel *m_proxy;
};
