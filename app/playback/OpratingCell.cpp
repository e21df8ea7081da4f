/*
 * Builds the link buttons of one result row and turns their clicks into play and download signals.
 * Each signal carries the row given at construction, which nothing here changes later, so a cell
 * is tied to that row number for its whole life.
 */
#include "OpratingCell.h"

#include "InitLanguage.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>

namespace {

QToolButton *MakeOpratingLink(QWidget *parent, const char *key)
{
    // The parent given here owns the button, so no caller deletes it.
    auto *button = new QToolButton(parent);
    QFont font = button->font();
    font.setWeight(QFont::Bold);
    font.setUnderline(true);
    button->setFont(font);
    button->setCursor(Qt::OpenHandCursor);
    // A light blue: the rows are dark, and a link must read on them.
    button->setStyleSheet(QStringLiteral("QToolButton{border:0px;color:rgb(150,200,255)}"));
    button->setText(Tr(key));
    return button;
}

} // namespace

COpratingCell::COpratingCell(int row, QWidget *parent, int twoButtons)
    : QWidget(parent), m_row(row)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the cell with a single link is aligned left; the expanding spacer added further down
    // takes up the rest of its width.
    if (!twoButtons)
        layout->setAlignment(Qt::AlignLeft);

    m_btnPlay = MakeOpratingLink(this, QT_TR_NOOP("Playback.Play"));
    m_btnPlay->setObjectName(QStringLiteral("m_btnPlay"));
    connect(m_btnPlay, &QToolButton::clicked, this, &COpratingCell::onPlay);
    layout->addWidget(m_btnPlay);

    if (twoButtons) {
        m_btnDown = MakeOpratingLink(this, QT_TR_NOOP("Playback.Download"));
        m_btnDown->setObjectName(QStringLiteral("m_btnDown"));
        connect(m_btnDown, &QToolButton::clicked, this, &COpratingCell::onDowload);
        layout->addWidget(m_btnDown);
    } else {
        layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
}

void COpratingCell::onPlay()
{
    // The slot adds the row, which the clicked signal itself does not carry.
    emit play(m_row);
}

void COpratingCell::onDowload()
{
    emit download(m_row);
}
