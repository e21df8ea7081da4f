#include "DownloadListItem.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kDownloadRowHeight = 70;
constexpr int kDownloadBarRange = 1000;

const char kDownloadButtonStyle[] =
    "QToolButton{border:none;}"
    "QToolButton:hover{border:1px solid #cccccc;border-radius:3px;}"
    "QToolButton:pressed{border:1px inset #cccccc;border-radius:3px;}";

QIcon DownloadRowIcon(const char *name)
{
    return QIcon(CGlobalAppData::Instance()->GetIconPath(QString::fromLatin1(name), QStringLiteral("MainWnd")));
}

QLabel *DownloadRowLabel(QWidget *parent, const char *objectName, int pointSize, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    QFont font = label->font();
    if (bold)
        font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QHBoxLayout *DownloadRowLine(const char *objectName)
{
    auto *line = new QHBoxLayout;
    line->setObjectName(QString::fromLatin1(objectName));
    line->setSpacing(0);
    line->setContentsMargins(6, 0, 6, 0);
    return line;
}

} // namespace

void Ui_CDownloadListItem::setupUi(QToolButton *row)
{
    row->setObjectName(QStringLiteral("CDownloadListItem"));
    row->setCheckable(true);
    row->setFixedHeight(kDownloadRowHeight);
    m_vItemLayout = new QVBoxLayout(row);
    m_vItemLayout->setObjectName(QStringLiteral("m_vItemLayout"));
    m_vItemLayout->setSpacing(0);
    m_vItemLayout->setContentsMargins(0, 0, 0, 0);

    horizontalLayout = DownloadRowLine("horizontalLayout");
    m_lbIcon = new QLabel(row);
    m_lbIcon->setObjectName(QStringLiteral("m_lbIcon"));
    m_lbIcon->setFixedSize(20, 20);
    m_lbIcon->setPixmap(DownloadRowIcon("camera_gray").pixmap(20, 20));
    m_lbCamera = DownloadRowLabel(row, "m_lbCamera", 10, true);
    m_btnStop = new QToolButton(row);
    m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
    m_btnStop->setFixedSize(20, 20);
    m_btnStop->setCheckable(true);
    m_btnStop->setIcon(DownloadRowIcon("stop"));
    m_btnStop->setStyleSheet(QString::fromLatin1(kDownloadButtonStyle));
    m_btnDelete = new QToolButton(row);
    m_btnDelete->setObjectName(QStringLiteral("m_btnDelete"));
    m_btnDelete->setFixedSize(20, 20);
    m_btnDelete->setIcon(DownloadRowIcon("close_gray"));
    m_btnDelete->setStyleSheet(QString::fromLatin1(kDownloadButtonStyle));
    horizontalLayout->addWidget(m_lbIcon);
    horizontalLayout->addWidget(m_lbCamera);
    horizontalLayout->addWidget(m_btnStop);
    horizontalLayout->addWidget(m_btnDelete);
    m_vItemLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = DownloadRowLine("horizontalLayout_2");
    m_lbSartTime = DownloadRowLabel(row, "m_lbSartTime", 9);
    m_lbTo = DownloadRowLabel(row, "m_lbTo", 9);
    m_lbTo->setText(QStringLiteral(" -  "));
    m_lbEndTime = DownloadRowLabel(row, "m_lbEndTime", 9);
    horizontalLayout_2->addWidget(m_lbSartTime);
    horizontalLayout_2->addWidget(m_lbTo);
    horizontalLayout_2->addWidget(m_lbEndTime);
    horizontalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_vItemLayout->addLayout(horizontalLayout_2);

    horizontalLayout_3 = DownloadRowLine("horizontalLayout_3");
    m_lbComplete = new QLabel(row);
    m_lbComplete->setObjectName(QStringLiteral("m_lbComplete"));
    m_lbPercentage = DownloadRowLabel(row, "m_lbPercentage", 9);
    horizontalLayout_3->addWidget(m_lbComplete);
    horizontalLayout_3->addWidget(m_lbPercentage);
    horizontalLayout_3->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_vItemLayout->addLayout(horizontalLayout_3);

    m_ProgressBar = new QProgressBar(row);
    m_ProgressBar->setObjectName(QStringLiteral("m_ProgressBar"));
    m_ProgressBar->setMaximumHeight(4);
    m_ProgressBar->setRange(0, kDownloadBarRange);
    m_ProgressBar->setValue(0);
    m_ProgressBar->setTextVisible(false);
    m_ProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar{border:none;}QProgressBar::chunk{background-color:rgb(0,190,0);width:5px;}"));
    m_vItemLayout->addWidget(m_ProgressBar);
    retranslateUi();
}

void Ui_CDownloadListItem::retranslateUi()
{
    m_lbComplete->setText(Tr("Playback.Has Completed:"));
}

CDownloadListItem::CDownloadListItem(QWidget *parent) : CMyListItem(parent), ui(new Ui_CDownloadListItem)
{
    ui->setupUi(this);
    setStyleSheet(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/download_item"),
                                                              QStringLiteral("OEMStyle.conf")));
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
    ui->m_lbPercentage->setText(QStringLiteral("%1%").arg(QString::number(position / 10.0, 'g')));
    if (position >= 0 && position <= kDownloadBarRange)
        ui->m_ProgressBar->setValue(position);
}

void CDownloadListItem::setData(int role, const QVariant &value)
{
    bool isInt = false;
    const int status = value.toInt(&isInt);
    if (role == 34 && isInt)
        ui->m_btnStop->setEnabled(status == 1 || status == 2);
    CMyListItem::setData(role, value);
}

void CDownloadListItem::on_m_btnStop_clicked(bool checked)
{
    ui->m_btnStop->setIcon(DownloadRowIcon(checked ? "block" : "stop"));
    emit pause(checked, this);
    emit start(!checked, this);
}

bool CDownloadListItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->m_btnDelete && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit remove(this);
        return true;
    }
    return CMyListItem::eventFilter(watched, event);
}

void CDownloadListItem::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
}

void CDownloadListItem::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
}

void CDownloadListItem::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
}

void CDownloadListItem::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
}

void CDownloadListItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
