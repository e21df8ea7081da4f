#include "MyDeviceListModel.h"

namespace {
CMyDeviceListModel *g_deviceListModel = nullptr;
} // namespace

CMyDeviceListModel *CMyDeviceListModel::Instance()
{
    if (!g_deviceListModel)
        g_deviceListModel = new CMyDeviceListModel;
    return g_deviceListModel;
}

void CMyDeviceListModel::UnInstance()
{
    delete g_deviceListModel;
    g_deviceListModel = nullptr;
}

CMyDeviceListModel::CMyDeviceListModel()
    : CDeviceTreeModel(
          [] {
              Shape shape;
              shape.tags = true;
              shape.deviceEditable = true;
              return shape;
          }(),
          nullptr)
{
    BuildTree();
    ConnectChannelNameSignals();
}

CMyDeviceListModel::~CMyDeviceListModel() = default;
