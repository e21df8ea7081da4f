/*
 * Numbers transport objects from 1 in order of construction, and lets Cleanup reap threads retired
 * by self-closing objects.
 */
#include <conveyor/CvObject.h>

#include "SocketIo.h"

#include <mortar/ThreadReaper.h>

namespace {
std::atomic<int> g_nextObjectId{1};
}

ICvObject::ICvObject() : m_objectId(g_nextObjectId.fetch_add(1)) {}

int ICvObject::Startup()
{
    return 0;
}

int ICvObject::Cleanup()
{
    KQ_LIB::ReapRetiredThreads(detail::kThreadJoinMs);
    return 0;
}
