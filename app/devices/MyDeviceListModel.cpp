/*
 * Keeps one list model for the process, made on first use; after UnInstance the next Instance call
 * makes a new one.
 */
#include "MyDeviceListModel.h"

namespace {
CMyDeviceListModel *g_instance = nullptr;
}

CMyDeviceListModel *CMyDeviceListModel::Instance()
{
    if (!g_instance)
        g_instance = new CMyDeviceListModel;
    return g_instance;
}

void CMyDeviceListModel::UnInstance()
{
    delete g_instance;
    g_instance = nullptr;
}
