#pragma once

class QComboBox;

// Fills a group list as the device dialogs show it: the group and every
// group below it, depth first, each parent before its children in the
// order of its child list; text the group's name, data its id (qlonglong).
// clear empties the list first. An id the store lacks adds nothing.
void FillDeviceGroupList(long groupId, QComboBox *list, bool clear);
