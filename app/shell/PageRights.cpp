/*
 * Decides from the current user's rights which main pages may be opened; an unknown page id is
 * refused.
 */
#include "PageRights.h"

#include "DataCenter.h"

bool MayOpenMainPage(int page)
{
    CDataCenter *store = CDataCenter::Instance();
    // The manager needs no single right, only a valid id: MAIN_PAGE_COUNT itself is refused.
    if (store->IsManagerUser())
        return page >= 0 && page < MAIN_PAGE_COUNT;
    switch (page) {
    case MAIN_PAGE_MONITOR:
    case MAIN_PAGE_SYSTEM:
        return true;
    case MAIN_PAGE_PLAYBACK:
        return store->GetPower(RIGHT_PLAYBACK);
    case MAIN_PAGE_USERS:
        return false;
    case MAIN_PAGE_DEVICES:
        return store->GetPower(RIGHT_DEVICE_MANAGE);
    case MAIN_PAGE_BUSINESS:
        // Any one of these rights opens the page.
        return store->GetPower(RIGHT_MONITOR_PLAN) || store->GetPower(RIGHT_BACKUP) ||
            store->GetPower(RIGHT_DECODE_CTRL) || store->GetPower(RIGHT_ALARM_LINK) ||
            store->GetPower(RIGHT_EMAP);
    default:
        return false;
    }
}
