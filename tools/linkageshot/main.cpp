// linkageshot: writes <folder>/alarm_linkage.png, the alarm sources beside
// the alarm linkage page showing a motion alarm of "dvr1" linked to three
// channels, one of them on an output of the decoder "dec1", and checks it is
// not one colour. Exit code 0 when the picture is good. Run it on a real
// screen server (the linkage_shot target uses a 1920x1080 virtual one).
#include "AddAlarmSourceDlg.h"
#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "DataCenter.h"
#include "MyDeviceListModel.h"
#include "PageAudit.h"
#include "ShellShot.h"
#include "StoredDevice.h"
#include "XMLAlarmLink.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>

#include <iostream>
#include <mutex>

namespace {

// The id also ends the device's address, so id 10 gives an address whose last part is 10. Two
// devices with distinct ids therefore never share an address.
void LinkageShotDevice(int64_t id, const char *name, int devType, int channels, int inputs)
{
    wdtest::StoredDevice(id)
        .Group(1)
        .Name(name)
        .Address(QByteArray("192.168.1.") + QByteArray::number(static_cast<qlonglong>(id)))
        .Port(6000)
        .Type(devType)
        .Channels(channels)
        .AlarmInputs(inputs)
        .Store();
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "linkageshot", "business");
    if (!tool.Started() || !tool.Stage())
        return 1;
    const QString &out = tool.Out();
    // The folder is deleted when this object goes out of scope at the end of main. It is declared
    // ahead of the store's use of its path, so m_userDir names an existing folder while the pages
    // run.
    QTemporaryDir userDir;
    if (!userDir.isValid())
        return tool.Fail("cannot make a folder for the operator's files");

    CDataCenter *store = CDataCenter::Instance();
    // The ids stored here are the ones the linkage below refers to: 10 and 11 as sources and
    // targets, 30 as the decoder. Changing one means changing the targets table too.
    wdtest::StoreGroup(1, 1, "Site");
    LinkageShotDevice(10, "dvr1", 1, 4, 2);
    LinkageShotDevice(11, "gate camera", 2, 1, 0);
    LinkageShotDevice(30, "dec1", 4, 4, 0);
    store->m_userDir = userDir.path();
    {
        // The lock covers the whole building of the linkage and is released at the end of this
        // block, before a widget is made.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmSource *source = store->m_alarmLink.addSource(10, 0, 0);
        XMLAlarmType *motion = source->addAlarmType(kMotionDetect);
        motion->m_sound = 1;
        motion->m_capture = 1;
        motion->m_record = 1;
        motion->m_timeAfter = 60;
        // A row without a decoder has decoder 0 and output -1. The second row reads: device 10,
        // channel 2, preset 3, stay time 30, shown on output 1 of decoder 30.
        const struct { int64_t device; int channel; int preset; int stay; int64_t decoder; int output; } targets[] = {
            {10, 1, 0, 20, 0, -1}, {10, 2, 3, 30, 30, 1}, {11, 0, 0, 60, 0, -1}};
        int window = 0;
        for (const auto &t : targets) {
            XMLAlarmPolicy policy;
            policy.m_deviceId = static_cast<uint64_t>(t.device);
            policy.m_channel = static_cast<int16_t>(t.channel);
            policy.m_preset = static_cast<int16_t>(t.preset);
            // Windows are numbered in row order, so the three targets get 0, 1 and 2.
            policy.m_window = static_cast<int16_t>(window++);
            policy.m_stayTime = t.stay;
            policy.m_decoder = static_cast<uint64_t>(t.decoder);
            policy.m_decoderChannel = static_cast<int16_t>(t.output);
            motion->addPolicy(policy);
        }
        // Two more sources, with no alarm type added to them, give the list entries besides the
        // one with the motion alarm.
        store->m_alarmLink.addSource(10, 0, 1);
        store->m_alarmLink.addSource(11, 0, 0);
    }

    bool good = true;
    {
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        auto *list = new CAlarmSourceList(&host);
        auto *page = new CAlarmLinkagePage(&host);
        list->setFixedWidth(220);
        row->addWidget(list);
        row->addWidget(page);
        // Connected before the list is filled and an item made current, because a signal sent
        // earlier would not reach the page.
        QObject::connect(list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, page,
                         &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
        host.resize(1200, 771);
        host.show();
        if (!CShellShot::Exposed(host))
            return 1;
        list->slot_refreshAllAlarmList();
        list->setCurrentItem(0);
        // The tree is found by its object name, so this text must match the name the page gives
        // it.
        page->findChild<QTreeView *>(QStringLiteral("m_treeDevice"))->expandAll();
        // At most 20 passes of about 20 ms, roughly 400 ms in all; a pass ends early when no
        // events are pending. This lets layout and painting settle before the grab.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage image = host.grab().toImage();
        const QString path = out + QStringLiteral("/alarm_linkage.png");
        // A blank picture is still saved below, so that it can be looked at; only the exit code
        // records the failure.
        if (pageaudit::IsBlank(image)) {
            std::cerr << "linkageshot: " << path.toStdString() << " is blank\n";
            good = false;
        }
        if (!image.save(path)) {
            std::cerr << "linkageshot: cannot write " << path.toStdString() << '\n';
            good = false;
        }
        // Report stands on the left of && so that it runs even when good is already false. The
        // other way round, an earlier failure would hide its findings.
        good = pageaudit::Report(host, QStringLiteral("alarm linkage")) && good;
    }
    {
        // The dialog that adds an alarm source, a device chosen.
        CAddAlarmSourceDlg dialog;
        dialog.init();
        dialog.show();
        if (!CShellShot::Exposed(dialog))
            return 1;
        if (auto *devices = dialog.findChild<QComboBox *>(QStringLiteral("m_cmbDevice"));
            devices && devices->count() > 0) {
            devices->setCurrentIndex(0);
            // QComboBox sends activated only for a choice made by the user, not for
            // setCurrentIndex, so the signal is sent by hand to make the dialog react.
            emit devices->activated(0);
        }
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString path = out + QStringLiteral("/alarm_source.png");
        if (!dialog.grab().save(path)) {
            std::cerr << "linkageshot: cannot write " << path.toStdString() << '\n';
            good = false;
        }
        good = pageaudit::Report(dialog, QStringLiteral("add alarm source")) && good;
    }
    // Both blocks have ended, so the list, the page and the dialog are destroyed before the shared
    // model is released.
    CMyDeviceListModel::UnInstance();
    return tool.Finish(good);
}
