#pragma once

// The pages of the main window's tab strip, by their tab ids; the playback
// page's copy of the strip uses the same ids.
enum MainPageId {
    MAIN_PAGE_MONITOR,
    MAIN_PAGE_PLAYBACK,
    MAIN_PAGE_USERS,
    MAIN_PAGE_DEVICES,
    MAIN_PAGE_BUSINESS,
    MAIN_PAGE_SYSTEM,
    MAIN_PAGE_COUNT
};

// Whether the logged-in operator may open a page: the one rule behind both
// tab strips, so they always agree. The manager opens every page. GUI thread.
bool MayOpenMainPage(int page);
