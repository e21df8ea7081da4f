/*
 * Keeps one handler in a file-level pointer, and the handler owns the runner. Creation and
 * deletion take no lock, so they must stay on one thread.
 */
#include "ProjectCommandHandler.h"

#include "ProcessMonitorProject.h"

namespace {
CProjectCommandHandler *g_projectCommandHandler = nullptr;
}

CProjectCommandHandler::CProjectCommandHandler() : m_runner(std::make_unique<CProcessMonitorProject>()) {}

CProjectCommandHandler::~CProjectCommandHandler() = default;

CProjectCommandHandler *CProjectCommandHandler::Instance()
{
    if (!g_projectCommandHandler)
        g_projectCommandHandler = new CProjectCommandHandler();
    return g_projectCommandHandler;
}

// Pointers from Instance or Runner dangle after this. A later Instance call makes a new handler
// with a fresh runner.
void CProjectCommandHandler::UnInstance()
{
    delete g_projectCommandHandler;
    g_projectCommandHandler = nullptr;
}

bool CProjectCommandHandler::Exists()
{
    return g_projectCommandHandler != nullptr;
}
