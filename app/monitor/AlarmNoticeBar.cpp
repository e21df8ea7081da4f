/*
 * Turns the ids of alarm and operation notices into the text that runs through the status bar. A
 * slot copies the entry from the prompt registry and puts it in the rolling pool. The strip does
 * not show it at once: whenever it asks for its next item, the pool's next text goes into its
 * label. The pool has no lock here, so the slots belong in the GUI thread; only the registry is
 * shared with other threads.
 */
#include "AlarmNoticeBar.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogRecords.h"
#include "RollingSubtitles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

CAlarmNoticeBar::CAlarmNoticeBar(QWidget *parent)
    : QWidget(parent)
    , m_lbIcon(new QLabel(this))
    , m_lbNotice(new QLabel(this))
    , m_rolling(new CRollingSubtitles(this))
{
    setObjectName(QStringLiteral("m_alarmNoticeBar"));
    m_lbIcon->setObjectName(QStringLiteral("m_lbIcon"));
    m_lbNotice->setObjectName(QStringLiteral("m_lbNotice"));
    m_rolling->setObjectName(QStringLiteral("m_rolling"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lbIcon);
    layout->addWidget(m_lbNotice);
    // A gap between the caption and the running line.
    layout->addSpacing(8);
    layout->addWidget(m_rolling);
    m_rolling->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Presses on the caption and the strip go to those children, so the bar watches them through
    // eventFilter. The icon is not watched, and a press on it does nothing.
    m_lbNotice->installEventFilter(this);
    m_rolling->installEventFilter(this);
    m_lbIcon->setPixmap(
        QPixmap(CGlobalAppData::Instance()->GetIconPath(QStringLiteral("alarmNotify"), QStringLiteral("MainWnd"))));
    m_lbNotice->setText(Tr("Sys.NoticeInfo:"));
    connect(m_rolling, &CRollingSubtitles::sig_nextItem, this, &CAlarmNoticeBar::slot_nextItem);
}

void CAlarmNoticeBar::startRolling()
{
    m_rolling->startRolling();
}

void CAlarmNoticeBar::InsertOneAlarm(const Prompt_Info *entry, const QString &text)
{
    m_pool.insetMessage(entry, text);
}

void CAlarmNoticeBar::slot_InsertOneAlarmToTalbe(long lInfoID)
{
    // Registry ids have 32 bits, while long can be wider. Without this test the cast would turn
    // 0x100000001 into 1 and show another entry.
    if (lInfoID < 0 || static_cast<unsigned long>(lInfoID) > 0xFFFFFFFFul)
        return;
    // A copy taken under the registry's lock: the trim thread may hand the
    // record back meanwhile.
    Prompt_Info entry;
    // An alarm arrives as an id alone, so the pool gets an empty text with it; an operation notice
    // brings its own line.
    if (CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(lInfoID), entry))
        InsertOneAlarm(&entry, QString());
}

void CAlarmNoticeBar::slot_InsertOneOperatetoTalbe(long lInfoID, QString strInfo)
{
    if (lInfoID < 0 || static_cast<unsigned long>(lInfoID) > 0xFFFFFFFFul)
        return;
    // A copy taken under the registry's lock: the trim thread may hand the
    // record back meanwhile.
    Prompt_Info entry;
    if (CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(lInfoID), entry))
        InsertOneAlarm(&entry, strInfo);
}

void CAlarmNoticeBar::slot_nextItem()
{
    // Null when the pool has nothing to give; the label is then emptied rather than left with the
    // previous text.
    const STATICITEM *item = m_pool.GetNextItem();
    m_rolling->m_label->setText(item ? QString::fromUtf8(item->szText) : QString());
    m_rolling->m_label->adjustSize();
}

bool CAlarmNoticeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_lbNotice || watched == m_rolling)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit sig_mousePress();
    // The press is reported but not swallowed: the base class answers, and the child still gets
    // its event.
    return QWidget::eventFilter(watched, event);
}
