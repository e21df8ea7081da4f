#pragma once

#include <QSortFilterProxyModel>

// A shared filter over CMyDeviceListModel keeping the rows whose tag (role 42)
// a node-kind mask selects. A row whose parent is filtered out goes with it.
class CMyDeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // Bits of the mask, one per tag.
    enum ShowMode {
        ShowGroups = 1,   // "R"
        ShowEncoders = 2, // "E"
        ShowDecoders = 4, // "D"
        ShowChannels = 8, // "C"
    };

    // The singleton over CMyDeviceListModel::Instance(), made on first use.
    static CMyDeviceFilterModel *Instance();
    static void UnInstance();

    // Keeps the rows whose tag is one of the mask's; a mask without
    // ShowGroups hides the whole tree.
    void setShowMode(CMyDeviceFilterModel::ShowMode mode);

private:
    CMyDeviceFilterModel();
    ~CMyDeviceFilterModel() override;
};
