#include "RecordDaySet.h"

#include "Configure.h"
#include "GlobalConfData.h"
#include "frame/MultiLanguage.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "TimeLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace wdconf {
namespace {

// Every row's day label is this wide, so that the bars line up under the
// hour scale.
constexpr int kDaySetLabelWidth = 80;
constexpr int kDaySetRowSpacing = 6;
constexpr int kDaySetBarWidth = 362;
// The scale reaches this far beyond each end of the bar, for the end hours' digits.
constexpr int kDaySetScaleOverhang = 10;

// The even hours over the bar, each centred on its place.
class CDaySetHourScale : public QWidget
{
public:
    explicit CDaySetHourScale(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kDaySetBarWidth + 2 * kDaySetScaleOverhang, fontMetrics().height() + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (int hour = 0; hour <= 24; hour += 2) {
            const int x = kDaySetScaleOverhang + hour * (kDaySetBarWidth - 1) / 24;
            painter.drawText(QRect(x - kDaySetScaleOverhang, 0, 2 * kDaySetScaleOverhang, height()), Qt::AlignCenter,
                             QString::number(hour));
        }
    }
};

} // namespace

void Ui_CRecordDaySet::setupUi(QFrame *CRecordDaySet)
{
    CRecordDaySet->setObjectName(QStringLiteral("CRecordDaySet"));
    verticalLayout = new QVBoxLayout(CRecordDaySet);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(2);

    m_widget = ConfMake<QWidget>(CRecordDaySet, "m_widget");
    auto *scale = new QHBoxLayout(m_widget);
    scale->setContentsMargins(0, 0, 0, 0);
    scale->setSpacing(0);
    scale->addSpacing(kDaySetLabelWidth + kDaySetRowSpacing - kDaySetScaleOverhang);
    scale->addWidget(new CDaySetHourScale(m_widget));
    scale->addStretch(1);
    verticalLayout->addWidget(m_widget);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setAlignment(Qt::AlignLeft);
    horizontalLayout->setSpacing(kDaySetRowSpacing);
    m_lbWeekDay = ConfMake<QLabel>(CRecordDaySet, "m_lbWeekDay");
    m_lbWeekDay->setFixedWidth(kDaySetLabelWidth);
    m_timeLine = ConfMake<TimeLine>(CRecordDaySet, "m_timeLine");
    m_timeLine->setFixedSize(kDaySetBarWidth, 30);
    m_timeLine->setStyleSheet(
        QStringLiteral("#m_timeLine{background:rgba(255, 255, 255, 255);border: 1px solid black}"));
    m_btnSet = ConfMake<CPictureButton>(CRecordDaySet, "m_btnSet");
    m_btnSet->setMinimumSize(60, 20);
    horizontalLayout->addWidget(m_lbWeekDay);
    horizontalLayout->addWidget(m_timeLine);
    horizontalLayout->addWidget(m_btnSet);
    verticalLayout->addLayout(horizontalLayout);
}

CRecordDaySet::CRecordDaySet(QWidget *parent, int dayIndex) : QFrame(parent), m_dayIndex(dayIndex)
{
    m_ui.setupUi(this);
    SetTimeShow(dayIndex == 0);
    CGlobalConfData::Instance()->SetBtnPicState(m_ui.m_btnSet, QStringLiteral("UIInside_Operate_Chk"),
                                                QStringLiteral("PicSetting.Conf"));
    connect(m_ui.m_btnSet, &QToolButton::clicked, this, &CRecordDaySet::slot_onBtnSetClick);
    Translate();
}

void CRecordDaySet::SetTimeSect(RQ_TSECT *day)
{
    int daySlots[kDaySlotCount];
    TimeSectToSlots(day, daySlots);
    m_ui.m_timeLine->setTimeSet(daySlots);
}

void CRecordDaySet::SetWeekInfo(QString text)
{
    m_ui.m_lbWeekDay->setText(text);
}

void CRecordDaySet::SetTimeShow(bool show)
{
    m_ui.m_widget->setVisible(show);
}

void CRecordDaySet::Translate()
{
    m_ui.m_btnSet->setText(ConfTr("Config.Set"));
}

void CRecordDaySet::slot_onBtnSetClick()
{
    emit sig_btnSet(m_dayIndex);
}

} // namespace wdconf
