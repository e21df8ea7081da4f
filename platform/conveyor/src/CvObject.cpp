#include <conveyor/CvObject.h>

#include "ThreadGraveyard.h"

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
    detail::ReapRetiredThreads();
    return 0;
}
