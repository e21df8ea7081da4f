#pragma once

#include "AtomicFile.h"

#include <QString>

// A damaged file as the operator is told of it, in the current language:
// its path, why it cannot be read, and whether it was left as it is or kept
// aside (and where).
QString DamagedFileLine(const AtomicFile::DamagedFile &report);
