// Every text edit of the program's pages whose text goes into a fixed-size
// field of a record or a capped field of a file, as one table: one byte more
// than the field holds, typed in Latin letters and in Chinese characters, and
// what the record, file or request then holds. The edit takes no more than
// the field holds in whole characters, a Latin-1 field takes no character it
// cannot hold, and what is stored is what the edit shows.

#include "../monitor/RecordingHost.h"
#include "AppTree.h"
#include "ChangeDeviceNetWidget.h"
#include "ConfigureHandle.h"
#include "DeviceGroupHost.h"
#include "DeviceInfoPage.h"
#include "DigiChannelRecord.h"
#include "GroupAddDialog.h"
#include "MonitorHandle.h"
#include "MonitorPlanWidget.h"
#include "MonitorTaskList.h"
#include "MyListItem.h"
#include "MyTreeForChTour.h"
#include "PTZContralWidget.h"
#include "PlayWndInfo.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "StoredDevice.h"
#include "TVWallPage.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace apptest;

namespace {

using ui::Find;

// What a page kept of the typed text: the text the record, file or request
// holds up to its terminator (null when nothing was stored), and the edit's
// text as shown.
struct TfStored {
    QByteArray text;
    QString shown;
};
using TfType = std::function<void(QLineEdit *)>;
using TfRun = std::function<TfStored(const TfType &type)>;

struct TfRow {
    const char *name;
    int bytes;    // what the field holds, its terminator left out
    int maxChars; // the form's character count, 0 when it sets none
    bool latin1;  // a Latin-1 field: a Chinese character is refused
    TfRun run;
};

// The main window's device services, keeping what the dialogs hand them.
class TfDeviceHost : public QWidget, public IDeviceGroupHost {
public:
    int AddDevice(_DEVICE_INFO info) override
    {
        added.push_back(info);
        return 0;
    }
    int ModifyDevice(_DEVICE_INFO) override { return 0; }
    void DelDevice(_DEVICE_INFO) override {}
    void ShowTipMessage(QString, bool) override {}
    int AddGroupOrg(ORGINFO &) override { return 0; }
    int DelGroupOrg(ORGINFO) override { return 0; }
    std::vector<_DEVICE_INFO> added;
};

// The configuration handle's host, keeping nothing: the source editor sends
// nothing until Apply.
class TfConfigureHost : public IConfigureHost {
public:
    void SendLogicMsg(Inner_Msg &) override {}
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void LoginDevice(long) override {}
};

constexpr int64_t kTfDecoder = 20;
constexpr int64_t kTfDome = 11;
constexpr int kTfPane = 5;

// A new device by address in the add dialog, the other fields valid, the
// edit typed into, OK: the field of the record handed to the main window.
using TfDeviceField = QByteArray (*)(const _DEVICE_INFO &);

TfRun TfNewDevice(const char *edit, int loginIndex, TfDeviceField field)
{
    return [=](const TfType &type) {
        TfDeviceHost host;
        DeviceInfoPage dialog(&host);
        ORGINFO root;
        CDataCenter::Instance()->ReadFirstOrgInfo(root);
        dialog.SetCurPar(static_cast<unsigned long>(root.id), nullptr, false);
        dialog.show();
        Find<QComboBox>(&dialog, QStringLiteral("m_cmbLoginType"))->setCurrentIndex(loginIndex);
        const struct {
            const char *name;
            const char *text;
        } valid[] = {{"m_devName", "cam"},      {"m_devIp", "127.0.0.1"}, {"m_devPort", "6000"},
                     {"m_macAdd", "WDKQ0001"},  {"m_userName", "admin"},  {"m_passWord", "pw"}};
        for (const auto &v : valid)
            Find<QLineEdit>(&dialog, QLatin1String(v.name))->setText(QLatin1String(v.text));
        auto *typed = Find<QLineEdit>(&dialog, QLatin1String(edit));
        type(typed);
        QTest::mouseClick(Find<QWidget>(&dialog, QStringLiteral("m_btnSave")), Qt::LeftButton);
        if (host.added.empty())
            return TfStored{QByteArray(), typed->text()};
        return TfStored{field(host.added.back()), typed->text()};
    };
}

using TfNetField = QByteArray (*)(const CChangeDeviceNetWidget &);

TfRun TfNetChange(const char *edit, bool adding, TfNetField field)
{
    return [=](const TfType &type) {
        _DEVICE_INFO found;
        FixedText::Copy(found.address, "192.168.1.20");
        FixedText::Copy(found.userName, "admin");
        FixedText::Copy(found.password, "123456");
        found.port = 6000;
        CChangeDeviceNetWidget net;
        net.SetInfo(&found);
        if (adding) {
            ORGINFO root;
            CDataCenter::Instance()->ReadFirstOrgInfo(root);
            net.SetforAddPage(static_cast<long>(root.id));
        }
        net.show();
        auto *typed = Find<QLineEdit>(&net, QLatin1String(edit));
        type(typed);
        QTest::mouseClick(Find<QWidget>(&net, QStringLiteral("m_btnOk")), Qt::LeftButton);
        return TfStored{field(net), typed->text()};
    };
}

TfStored TfGroupName(const TfType &type)
{
    CGroupAddDialog dialog;
    dialog.show();
    auto *typed = Find<QLineEdit>(&dialog, QStringLiteral("m_edGroupName"));
    type(typed);
    QTest::mouseClick(Find<QWidget>(&dialog, QStringLiteral("m_btnOK")), Qt::LeftButton);
    return TfStored{dialog.GroupName().toUtf8(), typed->text()};
}

// The decoder's channel 1 with one source, as read, in monitor-plan mode;
// the source opened in the editor, the edit typed into, OK: the source's
// field in the page's record, which Apply sends whole.
TfRun TfDecoderSource(const char *edit, std::size_t at, std::size_t width)
{
    return [=](const TfType &type) {
        using namespace digichannel;
        TfConfigureHost configure;
        CConfigureHandle::Instance()->SetHost(&configure);
        TfStored stored;
        {
            CTVWallPage page;
            page.resize(900, 700);
            page.show();
            page.changeEditMode(EDITMODE_MONITORPLAN);
            page.changeFocusedChannel(int(kTfDecoder), 1);
            auto read = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
            unsigned char *c = Channel(read->bytes, 1);
            Set64(c + kSourceCount, 1);
            unsigned char *s = Source(c, 0);
            SetText(s + kName, kNameBytes, "cam");
            SetText(s + kAddress, kAddressBytes, "192.168.1.20");
            Set64(s + kPort, 554);
            SetText(s + kUserName, kUserNameBytes, "viewer");
            SetText(s + kPassword, kPasswordBytes, "pw");
            page.takeChannelRecord(1, *read);
            auto *sources = Find<CMyTreeForChTour>(&page, QStringLiteral("m_treeChannelList"));
            page.onRomoteChannelModeUI(sources->model()->index(0, 0));
            auto *typed = Find<QLineEdit>(&page, QLatin1String(edit));
            type(typed);
            QTest::mouseClick(Find<QWidget>(&page, QStringLiteral("m_determineBtn")), Qt::LeftButton);
            const unsigned char *kept = Source(Channel(const_cast<unsigned char *>(page.tourRecord().bytes), 1), 0);
            stored = TfStored{GetText(kept + at, width), typed->text()};
        }
        CConfigureHandle::Instance()->SetHost(nullptr);
        return stored;
    };
}

// A new row of the tour task list, the name typed, OK: the task's name in
// the scheme file.
TfStored TfTaskName(const TfType &type)
{
    const QString path = ui::TreeFile(QStringLiteral("MonitorScheme.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write("<MonitorScheme><Tasks idCreator=\"0\"/><Projects/></MonitorScheme>") <= 0) {
        ADD_FAILURE() << "no scheme file";
        return TfStored{};
    }
    file.close();
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    if (scheme.loadFile(QFile::encodeName(path).constData()) != 0) {
        ADD_FAILURE() << "scheme not read";
        return TfStored{};
    }
    CMonitorTaskList list;
    CMonitorPlanWidget editor;
    QObject::connect(&list, &CListManageBase::itemCreated, &editor, &CMonitorPlanWidget::newTaskCreated);
    QObject::connect(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), &editor,
                     &CMonitorPlanWidget::changeCurrentTask);
    editor.show();
    list.newItem();
    list.setCurrentItem(list.count() - 1);
    auto *typed = Find<QLineEdit>(&editor, QStringLiteral("TaskNameEdit"));
    type(typed);
    QTest::mouseClick(Find<QPushButton>(&editor, QStringLiteral("OKBtn")), Qt::LeftButton);
    XMLMonitorScheme reread;
    if (reread.loadFile(QFile::encodeName(path).constData()) != 0 || !reread.firstTask())
        return TfStored{QByteArray(), typed->text()};
    return TfStored{QByteArray::fromStdString(reread.firstTask()->name()), typed->text()};
}

// The PTZ setup dialog of a dome on a live pane (vendor 2: the preset
// dialog; another: the cruise dialog), the preset name typed, Add: the name
// of the request sent.
TfRun TfPresetName(int vendor)
{
    return [=](const TfType &type) {
        // A dome of its own per vendor: the store keeps a device's first record.
        const int64_t id = kTfDome + vendor;
        wdtest::StoredDevice(id).Address("127.0.0.1").Name("dome").Vendor(vendor).Channels(4).Store();
        {
            CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(kTfPane);
            auto lock = info->Lock();
            info->state = CPlayWndInfo::STATE_LIVE;
            info->devId = id;
            info->channel = 2;
        }
        CGlobalAppData::Instance()->activeWnd = kTfPane;
        RecordingHost host;
        CMonitorHandle::Instance()->SetMainWindow(&host);
        TfStored stored;
        {
            PTZContralWidget panel;
            panel.slot_btnConfig();
            QWidget *dialog = vendor == 2 ? static_cast<QWidget *>(panel.FunctionSetWidget())
                                          : static_cast<QWidget *>(panel.FuncSetWidgetEx());
            host.Take();
            auto *typed = Find<QLineEdit>(dialog, QStringLiteral("m_editName"));
            type(typed);
            QTest::mouseClick(Find<QWidget>(dialog, QStringLiteral("m_btnAddPoint")), Qt::LeftButton);
            const std::vector<Inner_Msg> sent = host.Take(MSG_ADD_DEV_POINT);
            stored = TfStored{sent.empty() ? QByteArray() : QByteArray(sent.back().text), typed->text()};
        }
        CMonitorHandle::Instance()->SetMainWindow(nullptr);
        return stored;
    };
}

std::vector<TfRow> TfRows()
{
    using namespace digichannel;
    const int ip = int(sizeof(RQ_NET_CONFIGURE::ip)) - 1;
    return {
        {"device name", int(sizeof(_DEVICE_INFO::name)) - 1, 32, false,
         TfNewDevice("m_devName", 0, [](const _DEVICE_INFO &d) { return FixedText::Get(d.name); })},
        {"device address", int(sizeof(_DEVICE_INFO::address)) - 1, 64, false,
         TfNewDevice("m_devIp", 0, [](const _DEVICE_INFO &d) { return FixedText::Get(d.address); })},
        // A cloud ID is kept as the device's address.
        {"device cloud ID", int(sizeof(_DEVICE_INFO::mac)) - 1, 32, false,
         TfNewDevice("m_macAdd", 2, [](const _DEVICE_INFO &d) { return FixedText::Get(d.address); })},
        {"device user", int(sizeof(_DEVICE_INFO::userName)) - 1, 64, false,
         TfNewDevice("m_userName", 0, [](const _DEVICE_INFO &d) { return FixedText::Get(d.userName); })},
        {"device password", int(sizeof(_DEVICE_INFO::password)) - 1, 64, false,
         TfNewDevice("m_passWord", 0, [](const _DEVICE_INFO &d) { return FixedText::Get(d.password); })},
        {"found device's user", int(sizeof(CChangeDeviceNetWidget::m_loginUser)) - 1, 64, false,
         TfNetChange("m_edUserName", true,
                     [](const CChangeDeviceNetWidget &n) { return FixedText::Get(n.m_loginUser); })},
        {"found device's password", int(sizeof(CChangeDeviceNetWidget::m_loginPassword)) - 1, 64, false,
         TfNetChange("m_edPassWord", true,
                     [](const CChangeDeviceNetWidget &n) { return FixedText::Get(n.m_loginPassword); })},
        {"found device's new address", ip, 20, false,
         TfNetChange("m_edIp", false,
                     [](const CChangeDeviceNetWidget &n) { return FixedText::Get(n.m_netConfig.ip); })},
        {"group name", CGroupAddDialog::kMaxNameBytes, 0, false, TfGroupName},
        {"decoder source name", int(kNameBytes) - 1, 0, false, TfDecoderSource("m_leCfgName", kName, kNameBytes)},
        {"decoder source address", int(kAddressBytes) - 1, 0, true,
         TfDecoderSource("m_leIP", kAddress, kAddressBytes)},
        {"decoder source user", int(kUserNameBytes) - 1, 0, false,
         TfDecoderSource("m_leUserName", kUserName, kUserNameBytes)},
        {"decoder source password", int(kPasswordBytes) - 1, 0, false,
         TfDecoderSource("m_lePassword", kPassword, kPasswordBytes)},
        {"tour task name", int(XMLTask::kMaxNameBytes), 0, false, TfTaskName},
        {"preset name", int(sizeof(RQ_PRESET_INFO::name)) - 1, 0, false, TfPresetName(2)},
        {"preset name of the cruise dialog", int(sizeof(RQ_PRESET_INFO::name)) - 1, 0, false, TfPresetName(6)},
    };
}

// Clears the edit and types text a character at a time, as a keyboard or an
// input method does.
void TfTypeEach(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

class TextFieldLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallAdmin());
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
        ASSERT_TRUE(wdtest::StoredDevice(kTfDecoder).Name("dec1").Address("127.0.0.2").Port(6036).Type(4).Store());
        CDataCenter::Instance()->SetDevStatus(kTfDecoder, DEV_STATUS_ONLINE);
    }
};

} // namespace

TEST_F(TextFieldLimits, OneByteMoreThanTheFieldHoldsInLatinAndInChinese)
{
    const QString wide = QString::fromUtf8("\xe7\x95\x8c"); // three bytes in UTF-8
    for (const TfRow &row : TfRows()) {
        SCOPED_TRACE(row.name);
        const int chars = row.maxChars > 0 ? std::min(row.maxChars, row.bytes) : row.bytes;
        const struct {
            const char *script;
            QString typed; // one byte more than the field holds
            QString kept;  // what the edit keeps of it
        } scripts[] = {
            {"Latin", QString(row.bytes + 1, QLatin1Char('a')), QString(chars, QLatin1Char('a'))},
            {"Chinese", wide.repeated(row.bytes / 3 + 1),
             row.latin1 ? QString() : wide.repeated(std::min(chars, row.bytes / 3))},
        };
        for (const auto &s : scripts) {
            SCOPED_TRACE(s.script);
            ui::Seams().boxes.clear();
            const TfStored stored = row.run([&](QLineEdit *edit) { TfTypeEach(edit, s.typed); });
            EXPECT_EQ(stored.shown, s.kept);
            EXPECT_EQ(stored.text, s.kept.toUtf8());
            EXPECT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes.front().text.toStdString();
        }
    }
}
