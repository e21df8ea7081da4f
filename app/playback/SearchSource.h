#pragma once

// Where a listed record or picture lives. The same values are the source
// byte of RQ_RECORD_INFO, Series_Play_Info::local and the source argument of
// the search panels' sig_Searched (where -1 stands for neither).
enum SEARCH_SOURCE : int {
    SEARCH_SOURCE_DEVICE = 0, // on the device's storage, reached through the device
    SEARCH_SOURCE_LOCAL = 1,  // in this computer's recording index, read from disk
};
