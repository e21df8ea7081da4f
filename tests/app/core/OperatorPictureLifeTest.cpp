// The life of the loaders' reader: it ends with the application object it
// started under, and starts again under the next (a program of its own,
// PictureLifeProbe.cpp, makes and ends them); a read whose thread cannot be
// made is handed back unreadable.

#include "OperatorPicture.h"
#include "OperatorPictureTestUtil.h"
#include "ProbeRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace operator_picture_life_test {

using OperatorPicture::Outcome;

class OperatorPictureLife : public ::testing::Test {
protected:
    void TearDown() override { OperatorPicture::detail::MakeReaderThread({}); }
};

// The system refuses the reader a thread (as at its limit of threads): the
// read is handed back unreadable, once, on the loader's thread, after Load
// returns, and nothing stays queued for the thread; the next read, whose
// thread is made, is read.
TEST_F(OperatorPictureLife, AReadWhoseThreadCannotBeMadeIsHandedBackUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    QImage plan(300, 200, QImage::Format_RGB32);
    plan.fill(operator_picture_test::kGround);
    ASSERT_TRUE(plan.save(path));
    // No reader runs: the read must make one.
    OperatorPicture::EndReads();
    OperatorPicture::detail::MakeReaderThread([](const std::function<void()> &) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    CPictureLoader refused;
    // Each picture handed back, and whether on the loader's thread.
    std::vector<std::pair<Outcome, bool>> handed;
    refused.Load(
        path, QSize(),
        [&handed, &refused](const OperatorPicture::Picture &picture) {
            handed.emplace_back(picture.outcome, QThread::currentThread() == refused.thread());
        },
        CPictureLoader::Need::Now);
    OperatorPicture::detail::MakeReaderThread({});
    EXPECT_TRUE(handed.empty()) << "handed back inside Load";
    ASSERT_TRUE(wdtest::RunEventsUntil([&handed] { return !handed.empty(); }, 120000));
    EXPECT_EQ(OperatorPicture::ReadsPending(), 0);
    const auto read = operator_picture_test::Loaded(path, QSize());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->outcome, Outcome::Read);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, Outcome::Unreadable);
    EXPECT_TRUE(handed[0].second);
}

// No EndReads: an application object's end alone ends the reader, a read
// inside its scale on threads of its own; a read asked while none lives
// starts no thread and is read under the next, whose end ends it again.
TEST_F(OperatorPictureLife, TheReaderEndsWithTheApplicationObjectAndStartsUnderTheNext)
{
    wdtest::ExpectProbeDone(QStringLiteral(WD_PICTURE_LIFE_PROBE));
}

} // namespace operator_picture_life_test
