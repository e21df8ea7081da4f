#include "MyDeviceListModeModel.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace {

bool ModeModelHasDeviceSignals(const QObject *object)
{
    return object && object->metaObject()->indexOfSignal("sig_AddDevice(long)") >= 0 &&
           object->metaObject()->indexOfSignal("sig_DelDevice(long,long)") >= 0 &&
           object->metaObject()->indexOfSignal("sig_UpdateDevice(long)") >= 0;
}

} // namespace

CMyDeviceListModeModel::CMyDeviceListModeModel(ListMode mode, QObject *parent)
    : CDeviceTreeModel(ShapeOf(mode), parent), m_mode(mode)
{
    BuildTree();
    ConnectChannelNameSignals();
    ConnectMainWindow(parent);
}

CMyDeviceListModeModel::~CMyDeviceListModeModel() = default;

CDeviceTreeModel::Shape CMyDeviceListModeModel::ShapeOf(ListMode mode)
{
    Shape shape;
    shape.encoders = (mode & (ListEncoders | ListEncoderChannels)) != 0;
    shape.decoders = (mode & ListDecoders) != 0;
    shape.channels = (mode & ListEncoderChannels) != 0;
    shape.alarmInputs = (mode & ListAlarmInputs) != 0;
    shape.channelTypes = true;
    return shape;
}

void CMyDeviceListModeModel::ConnectMainWindow(QObject *parent)
{
    // By name: the main window sits above the pages in the link order.
    QObject *main = nullptr;
    for (QObject *object = parent; object && !main; object = object->parent()) {
        if (ModeModelHasDeviceSignals(object))
            main = object;
    }
    if (!main) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *widget : tops) {
            if (ModeModelHasDeviceSignals(widget)) {
                main = widget;
                break;
            }
        }
    }
    if (!main)
        return;
    connect(main, SIGNAL(sig_AddDevice(long)), this, SLOT(slot_AddDevice(long)));
    connect(main, SIGNAL(sig_DelDevice(long, long)), this, SLOT(slot_DelDevice(long, long)));
    connect(main, SIGNAL(sig_UpdateDevice(long)), this, SLOT(slot_UpDateDevice(long)));
}

void CMyDeviceListModeModel::slot_changeListMode(CMyDeviceListModeModel::ListMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    SetShape(ShapeOf(mode));
    ClearTree();
    BuildTree();
}
