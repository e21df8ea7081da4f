/*
 * Narrows the shared device tree to the node kinds a mask selects, by matching the one-letter tag
 * in column 0 against a regular expression. Until setShowMode is called the pattern is empty and
 * hides no row.
 */
#include "MyDeviceFilterModel.h"

#include "LazyInstance.h"
#include "MyDeviceListModel.h"

#include <QRegularExpression>

namespace {
CLazyInstance<CMyDeviceFilterModel> g_deviceFilterModel;
}

CMyDeviceFilterModel *CMyDeviceFilterModel::Instance()
{
    return g_deviceFilterModel.Get([] { return new CMyDeviceFilterModel; });
}

void CMyDeviceFilterModel::UnInstance()
{
    delete g_deviceFilterModel.Take();
}

CMyDeviceFilterModel::CMyDeviceFilterModel()
{
    setSourceModel(CMyDeviceListModel::Instance());
    setFilterRole(DeviceNodeRole::Tag);
    setFilterKeyColumn(0);
}

CMyDeviceFilterModel::~CMyDeviceFilterModel() = default;

void CMyDeviceFilterModel::setShowMode(CMyDeviceFilterModel::ShowMode mode)
{
    // Each set bit adds its letter to a character class: mask 5 (groups and decoders) gives "RD"
    // and so the pattern [RD].
    QString tags;
    if (mode & ShowGroups)
        tags += QLatin1Char('R');
    if (mode & ShowEncoders)
        tags += QLatin1Char('E');
    if (mode & ShowDecoders)
        tags += QLatin1Char('D');
    if (mode & ShowChannels)
        tags += QLatin1Char('C');
    // An empty mask selects no tag at all.
    setFilterRegularExpression(tags.isEmpty() ? QRegularExpression(QStringLiteral("[^\\s\\S]"))
                                              : QRegularExpression(QLatin1Char('[') + tags + QLatin1Char(']')));
}
