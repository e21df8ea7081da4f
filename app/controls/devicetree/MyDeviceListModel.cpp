/*
 * Sets up the one shared device tree, created on first request and kept until UnInstance takes and
 * deletes it.
 */
#include "MyDeviceListModel.h"

#include "LazyInstance.h"

namespace {
CLazyInstance<CMyDeviceListModel> g_deviceListModel;
} // namespace

CMyDeviceListModel *CMyDeviceListModel::Instance()
{
    return g_deviceListModel.Get([] { return new CMyDeviceListModel; });
}

void CMyDeviceListModel::UnInstance()
{
    delete g_deviceListModel.Take();
}

CMyDeviceListModel::CMyDeviceListModel()
    : CDeviceTreeModel(
          [] {
              // The other members keep their defaults, so encoders, decoders and channels show
              // while alarm inputs do not.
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
