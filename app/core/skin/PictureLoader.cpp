#include "OperatorPictureParts.h"

#include <atomic>
#include <mutex>

namespace OperatorPicture {

// The loaders name the queue's calls as the reader's own (OperatorPicture::Enqueue).
using namespace parts;

namespace {

std::atomic<int> g_readsPending{0};

} // namespace

int ReadsPending()
{
    return g_readsPending.load();
}

} // namespace OperatorPicture

struct CPictureLoader::Job
{
    std::mutex mutex;
    // Null once the loader no longer wants the picture.
    CPictureLoader *loader = nullptr;
    Done done;
    // Its place in the reader's queue; set once, on the owner's thread. Weak:
    // the read holds the job, and the queue alone keeps the read alive.
    std::weak_ptr<OperatorPicture::QueuedRead> read;
};

CPictureLoader::CPictureLoader(QObject *parent) : QObject(parent)
{
}

CPictureLoader::~CPictureLoader()
{
    Cancel();
}

void CPictureLoader::Load(const QString &path, QSize scaledTo, Done done, Need need)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->loader = this;
    job->done = std::move(done);
    m_job = job;
    ++OperatorPicture::g_readsPending;
    const auto alive = [job] {
        std::lock_guard<std::mutex> lock(job->mutex);
        return job->loader != nullptr;
    };
    const auto serve = [job](const OperatorPicture::Picture &picture) {
        {
            // Posted under the lock: a loader that drops the job waits until
            // the post is made, and what is posted to a loader that ends is
            // dropped with it.
            std::lock_guard<std::mutex> lock(job->mutex);
            if (CPictureLoader *loader = job->loader)
                QMetaObject::invokeMethod(
                    loader, [loader, job, picture] { loader->Deliver(job, picture); }, Qt::QueuedConnection);
        }
        --OperatorPicture::g_readsPending;
    };
    job->read = OperatorPicture::Enqueue(path, scaledTo, alive, serve, need == Need::Now);
}

void CPictureLoader::Want()
{
    if (!m_job)
        return;
    if (const std::shared_ptr<OperatorPicture::QueuedRead> read = m_job->read.lock())
        OperatorPicture::Promote(read);
}

void CPictureLoader::Unwant()
{
    if (!m_job)
        return;
    if (const std::shared_ptr<OperatorPicture::QueuedRead> read = m_job->read.lock())
        OperatorPicture::Unwant(read);
}

void CPictureLoader::Cancel()
{
    if (!m_job)
        return;
    // The callback leaves the job here, and is destroyed (with what it
    // holds) once the job's lock is released: the reader's thread never
    // waits on what its captures do as they go.
    Done done;
    {
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->loader = nullptr;
        done = std::move(m_job->done);
    }
    if (const std::shared_ptr<OperatorPicture::QueuedRead> read = m_job->read.lock())
        OperatorPicture::Drop(read);
    m_job.reset();
}

void CPictureLoader::Deliver(const std::shared_ptr<Job> &job, const OperatorPicture::Picture &picture)
{
    if (job != m_job)
        return;
    m_job.reset();
    const Done done = std::move(job->done);
    done(picture);
}
