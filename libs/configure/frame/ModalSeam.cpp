/*
 * Keeps the process-wide choice of modal runner: while none is installed the pointer is null, and
 * ConfModalRunner() falls back to the one that calls exec().
 */
#include "ModalSeam.h"

#include <QDialog>

namespace wdconf {
namespace {

class CExecModalRunner : public IConfModalRunner
{
public:
    int Exec(QDialog &dialog) override { return dialog.exec(); }
};

CExecModalRunner g_execModalRunner;
IConfModalRunner *g_confModalRunner = nullptr;

} // namespace

IConfModalRunner &ConfModalRunner()
{
    return g_confModalRunner ? *g_confModalRunner : g_execModalRunner;
}

void SetConfModalRunner(IConfModalRunner *runner)
{
    g_confModalRunner = runner;
}

} // namespace wdconf
