#pragma once

#include <cstdint>

// One entry of the user list: an operator's name and id.
struct XMLUser
{
    char UserName[256] = {};  // UTF-8, NUL-terminated
    int64_t UserID = 0;
};
