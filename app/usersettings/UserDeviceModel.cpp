#include "UserDeviceModel.h"

namespace {
CUserDeviceModel *g_instance = nullptr;
}

CUserDeviceModel *CUserDeviceModel::Instance()
{
    if (!g_instance)
        g_instance = new CUserDeviceModel;
    return g_instance;
}

void CUserDeviceModel::UnInstance()
{
    delete g_instance;
    g_instance = nullptr;
}
