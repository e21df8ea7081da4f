#pragma once
// The user right table: the names the devices give their right flags, in
// flag order, as the user lists carry them; and the lookups in tables of
// {name, value} entries.

#include <cstdint>

// One {name, value} entry of a table that ends with a null name.
struct ConfigPair {
    const char *name;
    uint32_t value;
};

class CAuthorityMaps {
public:
    // The user right table: names of rights 0 to 85.
    static const char *getAuthorityName(int index);
    static int getAuthorityIndex(const char *name);
    // First entry with that value / name (exact compare), or null; its
    // position, or -1.
    static const ConfigPair *find(const ConfigPair *table, int value);
    static const ConfigPair *find(const ConfigPair *table, const char *name);
    static int getIndex(const ConfigPair *table, int value);
    static int getIndex(const ConfigPair *table, const char *name);
};
