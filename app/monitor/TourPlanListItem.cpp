#include "TourPlanListItem.h"

#include "GlobalAppData.h"

#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

// The list is not made the row's associated widget: the list control shows
// and hides that widget with the row's checked state, which would hide the
// list itself.
CTourPlanListItem::CTourPlanListItem(QWidget *list) : CMyListItem(nullptr, CloseCross::None)
{
    Q_UNUSED(list);
    m_BtnExecute = new QToolButton(this);
    m_BtnExecute->setObjectName(QStringLiteral("m_BtnExecute"));
    m_BtnExecute->setGeometry(180, 0, 31, 17);
    m_BtnExecute->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_BtnExecute->setMinimumSize(31, 17);
    m_BtnExecute->setMaximumSize(31, 17);
    m_BtnExecute->setCheckable(true);
    m_BtnExecute->setChecked(false);
    // The on/off pictures come from the skin's icons, not the working
    // directory. The skin's icons are square and taller than the toggle: drawn
    // as an image they are scaled into it once, where a background picture
    // would repeat across its width and lose its top and bottom.
    const CGlobalAppData *app = CGlobalAppData::Instance();
    m_BtnExecute->setStyleSheet(
        QStringLiteral("QToolButton{\nborder:0px;border-radius:5px;background:transparent;\nimage:url(%1);\n}\n"
                       "QToolButton:checked {\nimage:url(%2);\n}")
            .arg(app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd")),
                 app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd"))));

    setCheckable(false);
    setFixedHeight(19);
    setObjectName(QStringLiteral("CTourPlanListItem"));
    // The rows of the skin's lists; the text under the pointer or of the
    // checked row in the selection's text colour.
    const QString skin = CAppSkin::kOemStyleFile;
    setStyleSheet(QStringLiteral("QToolButton#CTourPlanListItem{%1}QToolButton#CTourPlanListItem:hover{%2}"
                                 "QToolButton#CTourPlanListItem:checked{%3}")
                      .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/list_row"), skin),
                           app->GetUIStyleSheet(QStringLiteral("/MultiView/list_rowHover"), skin),
                           app->GetUIStyleSheet(QStringLiteral("/MultiView/list_rowChecked"), skin)));
    m_checkedFontColor = QGuiApplication::palette().color(QPalette::HighlightedText).rgb();
    connect(m_BtnExecute, &QToolButton::clicked, this, &CTourPlanListItem::slot_executeTourChanged);
}

void CTourPlanListItem::setText(const QString &text)
{
    m_text = text;
    update();
}

void CTourPlanListItem::setBtnState(bool checked)
{
    const QSignalBlocker block(m_BtnExecute);
    m_BtnExecute->setChecked(checked);
}

bool CTourPlanListItem::getBtnstate() const
{
    return m_BtnExecute->isChecked();
}

void CTourPlanListItem::slot_executeTourChanged(bool checked)
{
    emit sig_TourChanged(data(Qt::UserRole).toInt(), checked);
}

void CTourPlanListItem::resizeEvent(QResizeEvent *event)
{
    m_BtnExecute->move(width() - m_BtnExecute->width() - 5, (height() - m_BtnExecute->height()) / 2);
    QWidget::resizeEvent(event);
}
