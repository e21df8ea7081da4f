/*
 * Draws a week of recording sections as bars on a day scale and lets a single day be edited in a
 * dialog. SetPaintRect turns the times in m_week into the rectangles in m_bars, and paintEvent
 * draws the bars from those rectangles without looking at the times. Code that writes m_week
 * directly must therefore call SetPaintRect before the change shows. The day buttons lead to
 * WeekDaySet, which edits a copy of the week and takes it over when the dialog is accepted.
 */
#include "StorePlanTable.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"

#include <QPainter>

#include <cstring>

namespace {

constexpr int kStorePlanDaySeconds = 86400;
// The scale ends at x = 36 + 539 = 575, so the buttons start 7 pixels to its right. Day 0's row
// begins at y = 27, which puts its button 8 pixels below the row's upper edge.
constexpr int kStorePlanButtonLeft = 582;
constexpr int kStorePlanButtonTop = 35;
constexpr int kStorePlanLabelLeft = 1;
constexpr int kStorePlanLabelWidth = 35;

// Indexed by day like m_week, so Sunday has to stay first.
const char *const kStorePlanDayKeys[CStorePlanTable::kDays] = {
    QT_TR_NOOP("Sys.Sun."), QT_TR_NOOP("Sys.Mon."),  QT_TR_NOOP("Sys.Tue."), QT_TR_NOOP("Sys.Wed."),
    QT_TR_NOOP("Sys.Thur."), QT_TR_NOOP("Sys.Fri."), QT_TR_NOOP("Sys.Sat.")};

// Seconds since midnight, without a range check; 24:00:00 gives 86400, the right end of the scale.
int StorePlanSeconds(int hour, int minute, int second)
{
    return hour * 3600 + minute * 60 + second;
}

} // namespace

CStorePlanTable::CStorePlanTable(QWidget *parent) : QWidget(parent)
{
    const CGlobalAppData *app = CGlobalAppData::Instance();
    m_background.load(app->GetIconPath(QStringLiteral("storeplanback"), QStringLiteral("MainWnd")));
    m_barPicture.load(app->GetIconPath(QStringLiteral("color_Line"), QStringLiteral("MainWnd")));

    using Slot = void (CStorePlanTable::*)();
    // The clicked signal carries no day, so the position in this array decides which day a button
    // opens: entry d must call WeekDaySet(d).
    const Slot daySlots[kDays] = {&CStorePlanTable::slot_OnSunClicked,  &CStorePlanTable::slot_OnMonClicked,
                               &CStorePlanTable::slot_OnTusClicked,  &CStorePlanTable::slot_OnWedClicked,
                               &CStorePlanTable::slot_OnThusClicked, &CStorePlanTable::slot_OnFriClicked,
                               &CStorePlanTable::slot_OnSatClicked};
    for (int d = 0; d < kDays; ++d) {
        auto *button = new CPictureButton(this);
        button->setObjectName(QStringLiteral("daySet%1").arg(d));
        int width = 0;
        int height = 0;
        button->setStyleSheet(app->GetBtnPicStyleSheet(QStringLiteral("UIInside_Operate_MiniChk"), width, height,
                                                       false, true, CAppSkin::kPictureFile));
        if (width > 0 && height > 0)
            button->setFixedSize(width, height);
        button->setText(Tr("Config.Set"));
        button->move(kStorePlanButtonLeft, kStorePlanButtonTop + kRowHeight * d);
        connect(button, &QToolButton::clicked, this, daySlots[d]);
        m_dayButtons[d] = button;
    }
    // All zero means begin equals end everywhere, so a new table has no sections until the page
    // fills the week.
    std::memset(m_week, 0, sizeof m_week);
    setFixedSize(650, 265);
}

CStorePlanTable::~CStorePlanTable() = default;

void CStorePlanTable::WeekDaySet(int day)
{
    if (day < 0 || day >= kDays)
        return;
    // The dialog's texts come from the library's own lookup.
    Configure_Language(CInitLanguage::Instance()->GetCurrenLanguage());
    auto *dialog = new CTimeSect(this);
    dialog->SetTimeSect(m_week[day]);
    // The dialog writes the edited day and the days it copies to here; the
    // week changes only on OK.
    RQ_TSECT edited[kDays][kSections];
    // The whole week is copied first, so days the dialog leaves alone keep their sections when
    // everything is copied back.
    std::memcpy(edited, m_week, sizeof edited);
    dialog->SetWeekDay(&edited[0][0], day);
    if (dialog->exec() == QDialog::Accepted) {
        std::memcpy(m_week, edited, sizeof m_week);
        SetPaintRect();
    }
    update();
    // The table is the dialog's parent, so without this each edit would leave a dialog alive until
    // the table goes.
    delete dialog;
}

void CStorePlanTable::SetPaintRect()
{
    for (int d = 0; d < kDays; ++d) {
        for (int s = 0; s < kSections; ++s) {
            RQ_TSECT &sect = m_week[d][s];
            // Cleared before the checks, so a section that has ended up empty leaves no old bar
            // behind.
            m_bars[d][s] = QRect();
            const int begin = StorePlanSeconds(sect.beginHour, sect.beginMinute, sect.beginSecond);
            const int end = StorePlanSeconds(sect.endHour, sect.endMinute, sect.endSecond);
            // A span over midnight, such as 22:00 to 06:00 (79200 >= 21600), gets no bar; its
            // times stay as they are.
            if (begin >= end)
                continue;
            // Monday 06:00 to 18:00: x0 = 21600 * 539 / 86400 = 134 and width = 43200 * 539 /
            // 86400 = 269, both rounded down, which gives a bar at x = 170, y = 57.
            const int x0 = static_cast<int>(static_cast<int64_t>(begin) * kScaleWidth / kStorePlanDaySeconds);
            int width = static_cast<int>(static_cast<int64_t>(end - begin) * kScaleWidth / kStorePlanDaySeconds);
            // One pixel stands for about 160 seconds: a length of 160 s still rounds to 0, 161 s
            // gives 1.
            if (width == 0) {
                // Too short to show: a minute or more still gets a pixel,
                // less stops being a section, also one that crosses a
                // minute or an hour.
                if (end - begin >= 60) {
                    width = 1;
                } else {
                    // This changes m_week itself, so the page also reads the section as empty when
                    // it saves. 10:00:50 to 10:01:20 is 30 seconds and ends up as 10:00:50 to
                    // 10:00:50.
                    sect.endHour = sect.beginHour;
                    sect.endMinute = sect.beginMinute;
                    sect.endSecond = sect.beginSecond;
                }
            }
            if (width > 0)
                m_bars[d][s] = QRect(kScaleLeft + x0, kRowTop + kRowHeight * d, width, kRowHeight);
        }
    }
    update();
}

// The rows and the hours under the skin's background, for a background that
// does not cover the table.
void CStorePlanTable::DrawScale(QPainter &painter) const
{
    const int bottom = kRowTop + kRowHeight * kDays;
    painter.setPen(QColor(214, 214, 214));
    for (int d = 0; d <= kDays; ++d)
        painter.drawLine(kStorePlanLabelLeft, kRowTop + kRowHeight * d, kScaleLeft + kScaleWidth,
                         kRowTop + kRowHeight * d);
    QFont small = painter.font();
    small.setPointSize(7);
    painter.setFont(small);
    for (int hour = 0; hour <= 24; hour += 2) {
        // Noon falls on 36 + 12 * 539 / 24 = 305, the same rounding as the bars use.
        const int x = kScaleLeft + hour * kScaleWidth / 24;
        painter.setPen(QColor(214, 214, 214));
        painter.drawLine(x, kRowTop, x, bottom);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(x - 15, kRowTop - 16, 30, 14), Qt::AlignCenter, QString::number(hour));
    }
}

void CStorePlanTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A picture that failed to load has size 0 and so gets the drawn scale too. The scale goes
    // first, because the background is painted over it.
    if (m_background.width() < width() || m_background.height() < height()) {
        // DrawScale sets a smaller font and other pens; the day names below need the painter's own
        // font back.
        painter.save();
        DrawScale(painter);
        painter.restore();
    }
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
    // The days in the text colour of the page.
    painter.setPen(palette().color(QPalette::WindowText));
    for (int d = 0; d < kDays; ++d)
        painter.drawText(QRect(kStorePlanLabelLeft, kRowTop + 1 + kRowHeight * d, kStorePlanLabelWidth, kRowHeight),
                         Qt::AlignCenter, Tr(kStorePlanDayKeys[d]));
    for (int d = 0; d < kDays; ++d) {
        for (int s = 0; s < kSections; ++s) {
            const QRect &bar = m_bars[d][s];
            if (bar.width() <= 0)
                continue;
            if (m_barPicture.isNull())
                painter.fillRect(bar, QColor(0, 95, 170));
            else
                painter.drawPixmap(bar, m_barPicture);
        }
    }
}
