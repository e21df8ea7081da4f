/*
 * Puts a search field into a tree's header and filters through a proxy that the view owns. A
 * change of the text runs searchActived(), which sets the proxy's expression and then expands the
 * top-level rows that remain. The view shows the proxy and not the caller's model, so the indexes
 * it reports belong to the proxy. Mouse presses are turned into signals in addition to the usual
 * tree handling.
 */
#include "MyFilterTreeView.h"

#include "GlobalAppData.h"
#include "MyFilterProxyModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolButton>

CMyFilterTreeView::CMyFilterTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_searchLine(new QLineEdit(this))
    , m_searchButton(new QToolButton(this))
    , m_proxy(new CMyFilterProxyModel(this))
{
    auto *layout = new QHBoxLayout(header());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_searchLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(m_searchLine);
    layout->addWidget(m_searchButton);

    // The base version is named because this class's setModel() would make the proxy its own
    // source.
    QTreeView::setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QString searchIcon =
        CGlobalAppData::Instance()->GetIconPath(QStringLiteral("search"), QStringLiteral("MainWnd"));
    m_searchButton->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #CCCCCC; border-left:0px;"
                                                 "background-image:url(%1);background-repeat:no-repeat;"
                                                 "background-position:center;} "
                                                 "QToolButton:pressed{border-style:inset;}")
                                      .arg(searchIcon));
    // The skin's field, joined to its button.
    m_searchLine->setStyleSheet(QStringLiteral("QLineEdit{border-right:0px;border-top-right-radius:0px;"
                                               "border-bottom-right-radius:0px;}"));
    connect(m_searchLine, &QLineEdit::textChanged, this, &CMyFilterTreeView::searchActived);
}

// The base setModel() is needed here as well, since the override would only clear the proxy's
// source and leave the view attached to it. Deleting the proxy also removes it from the view's
// children, so it is not deleted twice.
CMyFilterTreeView::~CMyFilterTreeView()
{
    // The proxy goes before the view, which would otherwise still show it
    // while it is being torn down.
    QTreeView::setModel(nullptr);
    delete m_proxy;
}

void CMyFilterTreeView::setModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
}

void CMyFilterTreeView::patternChanged(const QString &text)
{
    QString pattern = text;
    // "10.0" becomes "10\.0" and no longer matches "1000". Other special characters keep their
    // meaning, so a lone "(" does not compile and the proxy then drops the device rows.
    pattern.replace(QStringLiteral("."), QStringLiteral("\\."), Qt::CaseSensitive);
    m_proxy->setFilterRegularExpression(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
}

void CMyFilterTreeView::searchActived(const QString &text)
{
    patternChanged(text);
    // Counted after the filter is set, so the loop visits only the top-level rows that passed it.
    const int rows = m_proxy->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_proxy->index(row, 0, QModelIndex());
        if (!isExpanded(index))
            expand(index);
    }
}

void CMyFilterTreeView::mousePressEvent(QMouseEvent *event)
{
    // buttons() is the whole set of buttons held down, so a press made while another button is
    // held matches neither case and gets only the usual handling.
    if (event->buttons() == Qt::RightButton) {
        QTreeView::mousePressEvent(event);
        if (currentIndex().isValid())
            emit rightClicked(currentIndex());
    } else if (event->buttons() == Qt::LeftButton) {
        // A press on empty space gives an invalid index and is not reported.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            emit leftClicked(index, event);
    }
    QTreeView::mousePressEvent(event);
}

void CMyFilterTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Without the base call the tree neither expands nor collapses, so the signal has to be
    // emitted by hand.
    if (m_bDefaultDoubleClick)
        QTreeView::mouseDoubleClickEvent(event);
    else
        emit doubleClicked(currentIndex());
}
