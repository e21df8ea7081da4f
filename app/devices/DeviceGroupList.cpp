#include "DeviceGroupList.h"

#include "DataCenter.h"
#include "FixedText.h"

#include <QComboBox>

namespace {

// Deeper than any group tree the operator can build; a file whose groups
// name each other as children stops here.
constexpr int kMaxGroupListDepth = 64;

void AppendGroupSubtree(long groupId, QComboBox *list, int depth)
{
    ORGINFO org;
    if (depth > kMaxGroupListDepth ||
        CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(groupId), org) != 0)
        return;
    // A group met twice would be a loop in the file's tree.
    if (list->findData(QVariant::fromValue<qlonglong>(org.id)) >= 0)
        return;
    list->addItem(QString::fromUtf8(FixedText::Get(org.name)), QVariant::fromValue<qlonglong>(org.id));
    for (int64_t child : org.children)
        AppendGroupSubtree(static_cast<long>(child), list, depth + 1);
}

} // namespace

void FillDeviceGroupList(long groupId, QComboBox *list, bool clear)
{
    if (!list)
        return;
    if (clear)
        list->clear();
    AppendGroupSubtree(groupId, list, 0);
}
