// What the pages' forms promise the operator, one row each, over the
// scripted host: texts that are translated, buttons that carry their
// pictures, refusals that say why, and selections that follow what is
// highlighted.
#include "AlarmInCfgWidget.h"
#include "CaseNames.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "DecodeCfgWidget.h"
#include "DiskRecord.h"
#include "HDDManager.h"
#include "MotionCfgWidget.h"
#include "NetServiceIPFilter.h"
#include "PictureButton.h"
#include "SysInfoLog.h"
#include "camera/SVACCfgWidget.h"

#include "Configure.h"
#include "ui_HDDManager.h"
#include "ui_NetServiceIPFilter.h"
#include "ui_SysInfoLog.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// Every style sheet from the widget up to its window.
QString FormSheetsAround(const QWidget *widget)
{
    QString sheets;
    for (; widget; widget = widget->parentWidget())
        sheets += widget->styleSheet();
    return sheets;
}

void FormPutI32(QByteArray &record, int offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// One disk of two partitions, as the device reports it.
QByteArray FormDiskRecord()
{
    QByteArray record(kDiskRecordBytes, '\0');
    FormPutI32(record, 0, 1);
    const int entry = kDiskFirstEntry;
    FormPutI32(record, entry + 4, 2);
    for (int part = 0; part < 2; ++part)
        FormPutI32(record, entry + kDiskFirstPartition + part * kDiskPartitionBytes + kPartTotalMb, 1000);
    return record;
}

struct PageFormsFixture : ::testing::Test {
    QWidget parent;
    ConfTestHost host;
    ConfModalScript boxes;

    // The window for a device with that many channels.
    void OpenWindow(int channels)
    {
        host.SetSummary(
            {{ConfFact::Channels, channels}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 0}});
        host.SetAbility({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        Configure_Init(&parent);
        parent.resize(900, 700);
        Configure_Refresh();
        ASSERT_NE(g_configWidget, nullptr);
        host.calls.clear();
    }
    void TearDown() override { Configure_UnInit(); }
};

struct FormCase {
    const char *name;
    std::function<void(PageFormsFixture &)> check;
};

void PrintTo(const FormCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageForms : public PageFormsFixture, public ::testing::WithParamInterface<FormCase> {};

// A button whose pictures a style sheet around it gives, each named as a
// file of the buttons folder.
void ExpectPictures(const QWidget *page, const char *button)
{
    const auto *found = page->findChild<QToolButton *>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    QStringList names;
    static const QRegularExpression url(QStringLiteral("url\\(\"?([^\")]+)\"?\\)"));
    for (auto it = url.globalMatch(FormSheetsAround(found)); it.hasNext();)
        names << QFileInfo(it.next().captured(1)).fileName();
    EXPECT_TRUE(names.contains(QStringLiteral("button_gray.png"))) << button << ": " << qPrintable(names.join(' '));
    EXPECT_TRUE(names.contains(QStringLiteral("button2_disable.png"))) << button << ": " << qPrintable(names.join(' '));
}

const FormCase kFormCases[] = {
    {"the IP filter's remove button is translated",
     [](PageFormsFixture &) {
         QWidget owner;
         NetServiceIPFilter dialog(&owner);
         EXPECT_EQ(dialog.ui->m_deletebtn->text(), QStringLiteral("ConfigNet.remove it"));
     }},
    {"the SVAC page without channels reads and sends nothing and says so",
     [](PageFormsFixture &f) {
         f.OpenWindow(0);
         auto *page = new CSVACCfgWidget(g_configWidget, 6);
         page->slot_GetDevConfig();
         page->slot_SetDevConfig();
         EXPECT_EQ(f.host.Count('g', 6) + f.host.Count('s', 6), 0u);
         EXPECT_EQ(f.boxes.messages,
                   (QStringList{QStringLiteral("Config.tip.The device has no channel"),
                                QStringLiteral("Config.tip.The device has no channel")}));
     }},
    {"the log search whose start is after its end is refused",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         CSysInfoLog page(g_configWidget, 32);
         const Ui_CSysInfoLog &form = page.Form();
         form.m_dtBegin->setDate(QDate(2024, 5, 2));
         form.m_dtEnd->setDate(QDate(2024, 5, 1));
         form.m_btnSearch->click();
         EXPECT_EQ(f.host.Count('g', 32), 0u);
         EXPECT_EQ(f.boxes.messages,
                   QStringList{QStringLiteral("Config.tip.The begin time should smaller than the end time")});
         // The same day, a later start time.
         f.boxes.messages.clear();
         form.m_dtBegin->setDate(QDate(2024, 5, 1));
         form.m_tmBegTime->setTime(QTime(12, 0));
         form.m_tmEndTime->setTime(QTime(11, 59, 59));
         form.m_btnSearch->click();
         EXPECT_EQ(f.host.Count('g', 32), 0u);
         EXPECT_EQ(f.boxes.messages.size(), 1);
     }},
    {"the disk page's selection goes with its highlight",
     [](PageFormsFixture &f) {
         f.host.records[{138, -1}] = FormDiskRecord();
         f.OpenWindow(4);
         HDDManager page(g_configWidget, 138);
         page.slot_GetDevConfig();
         page.resize(700, 400);
         page.show();
         QTableWidget *table = page.Form().m_HDinfo_list;
         ASSERT_EQ(table->rowCount(), 2);
         const QPoint row0 = table->visualItemRect(table->item(0, 1)).center();
         QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row0);
         ASSERT_TRUE(table->item(0, 1)->isSelected());
         // Ctrl+click takes the highlight away: no action may reach the partition.
         QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row0);
         ASSERT_FALSE(table->item(0, 1)->isSelected());
         f.boxes.messages.clear();
         page.Form().m_btnReadWrite->click();
         EXPECT_TRUE(f.boxes.messages.isEmpty()) << f.boxes.messages.join(QLatin1Char('|')).toStdString();
         EXPECT_EQ(f.host.Count('s', 139), 0u);
         // Highlighted again, the action asks and goes to that partition.
         QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row0);
         page.Form().m_btnReadWrite->click();
         EXPECT_EQ(f.host.Count('s', 139), 1u);
     }},
    {"the network decode page's list buttons carry their pictures",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         CDecodeCfgWidget page(g_configWidget, 49);
         ExpectPictures(&page, "m_btnsaveGrp");
         ExpectPictures(&page, "m_btnDelItem");
     }},
    {"the alarm input page's schedule button carries its pictures",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         CAlarmInCfgWidget page(g_configWidget, 61);
         ExpectPictures(&page, "m_btnTimeset");
     }},
    {"the motion page's schedule button carries its pictures",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         CMotionCfgWidget page(g_configWidget, 62);
         ExpectPictures(&page, "m_btnTimeset");
     }},
    {"the log page's search and page buttons carry their pictures",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         CSysInfoLog page(g_configWidget, 32);
         for (const char *button : {"m_btnSearch", "m_btnPrePage", "m_btnNextPage"})
             ExpectPictures(&page, button);
     }},
    {"the disk page's action buttons carry their pictures",
     [](PageFormsFixture &f) {
         f.OpenWindow(4);
         HDDManager page(g_configWidget, 138);
         for (const char *button :
              {"m_btnReadWrite", "m_btnOnlyRead", "m_btnRedundant", "m_btnRecovery", "m_btnFormat", "m_btnPartition"})
             ExpectPictures(&page, button);
     }},
};

TEST_P(PageForms, KeepWhatTheOperatorIsPromised)
{
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, PageForms, ::testing::ValuesIn(kFormCases),
                         CaseNameOf<FormCase>);

} // namespace
} // namespace wdconf
