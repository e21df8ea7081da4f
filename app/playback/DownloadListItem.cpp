/*
 * Shows one queued download as a row and turns clicks on it into signals that carry the row
 * itself. Texts and progress are pushed in through the setters, while the status arrives as item
 * data under role 34 and decides whether the stop button can be used. The row changes nothing in
 * the queue; it only reports what was clicked.
 */
#include "DownloadListItem.h"

#include "ui_DownloadListItem.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

namespace {

constexpr int kDownloadBarRange = 1000;

QIcon DownloadRowIcon(const char *name)
{
    return QIcon(CGlobalAppData::Instance()->GetIconPath(QString::fromLatin1(name), QStringLiteral("MainWnd")));
}

} // namespace

CDownloadListItem::CDownloadListItem(QWidget *parent) :
    CMyListItem(parent, CloseCross::None), ui(new Ui_CDownloadListItem)
{
    ui->setupUi(this);
    ui->m_lbIcon->setPixmap(DownloadRowIcon("camera_gray").pixmap(20, 20));
    ui->m_btnStop->setIcon(DownloadRowIcon("stop"));
    ui->m_btnDelete->setIcon(DownloadRowIcon("close_gray"));
    ui->m_lbComplete->setText(Tr("Playback.Has Completed:"));
    setStyleSheet(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/download_item"),
                                                              CAppSkin::kOemStyleFile));
    // The delete button acts on the mouse press seen in eventFilter, so its clicked signal is not
    // connected.
    ui->m_btnDelete->installEventFilter(this);
    connect(ui->m_btnStop, &QToolButton::clicked, this, &CDownloadListItem::on_m_btnStop_clicked);
}

CDownloadListItem::~CDownloadListItem() = default;

void CDownloadListItem::setCamera(const QString &text)
{
    ui->m_lbCamera->setText(text);
}

void CDownloadListItem::setStartTime(const QString &text)
{
    ui->m_lbSartTime->setText(text);
}

void CDownloadListItem::setEndTime(const QString &text)
{
    ui->m_lbEndTime->setText(text);
}

void CDownloadListItem::setCompletePercentage(const QString &text)
{
    ui->m_lbPercentage->setText(text);
    if (text == QLatin1String("100%"))
        ui->m_ProgressBar->setValue(kDownloadBarRange);
}

void CDownloadListItem::setCompletePercentage(int position)
{
    // The 'g' format drops trailing zeros: 505 gives 50.5% and 1000 gives 100%. The label takes
    // values outside the range too, although the bar does not.
    ui->m_lbPercentage->setText(QStringLiteral("%1%").arg(QString::number(position / 10.0, 'g')));
    if (position >= 0 && position <= kDownloadBarRange)
        ui->m_ProgressBar->setValue(position);
}

void CDownloadListItem::setData(int role, const QVariant &value)
{
    bool isInt = false;
    const int status = value.toInt(&isInt);
    // A value that does not convert to int leaves the button as it was, but still goes on to the
    // base class.
    if (role == 34 && isInt)
        ui->m_btnStop->setEnabled(status == 1 || status == 2);
    CMyListItem::setData(role, value);
}

void CDownloadListItem::on_m_btnStop_clicked(bool checked)
{
    ui->m_btnStop->setIcon(DownloadRowIcon(checked ? "block" : "stop"));
    // Each click sends both signals with opposite flags: a button now checked gives pause(true),
    // then start(false).
    emit pause(checked, this);
    emit start(!checked, this);
}

bool CDownloadListItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->m_btnDelete && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Returning true swallows the press, so the button neither goes down nor emits clicked.
        emit remove(this);
        return true;
    }
    return CMyListItem::eventFilter(watched, event);
}
