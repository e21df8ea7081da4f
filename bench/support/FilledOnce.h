#pragma once

// A benchmark's store, filled once per process on a copy of the staged
// run-time tree (skin pictures loaded) that lives as long as the process.
#include "ShellStage.h"

namespace benchstore {

// Stages the tree and runs fill, the first time only; whether both went
// well.
template <typename Fill>
bool FilledOnce(Fill fill)
{
    static CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    static const bool filled = stage.IsValid() && fill();
    return filled;
}

} // namespace benchstore
