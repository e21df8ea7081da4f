// The live view kept in preview.xml when its save meets the file system's
// refusal: the failure is recorded with what the save found, and the file
// stays as it was. A folder in its place is no live view: the save's read
// moves it aside, as it does any file it cannot read, and writes the view.

#include "AppTree.h"
#include "AtomicFile.h"
#include "DataCenter.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "SpoiltPlace.h"
#include "UiHarness.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace apptest;

TEST(LiveViewSave, AFailedSaveIsRecordedWithWhatItFoundAndTheFileStays)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    CDataCenter::UnInstance();
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_EQ(store->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    store->m_sysConfig.basic.RecoverPreview = true;
    auto window = std::make_unique<CMainWidget>(CLanguageManage::Instance());
    const QString path = store->PreviewFilePath();
    ASSERT_FALSE(path.isEmpty());

    std::string notMade;
    for (const wdtest::SaveCauseCase &cause : wdtest::kSaveCauses) {
        SCOPED_TRACE(cause.name);
        window->SavePreview();
        ASSERT_TRUE(QFileInfo(path).isFile());
        const QDir folder = QFileInfo(path).dir();
        for (const QString &aside : folder.entryList({QStringLiteral("preview.xml.broken-*")}, QDir::AllEntries))
            ASSERT_TRUE(QDir(folder.filePath(aside)).removeRecursively() || QFile::remove(folder.filePath(aside)));
        wdtest::SpoiltPlace place(cause.cause, path);
        if (!place.Problem().empty()) {
            wdtest::NoteNotMade(notMade, cause.name, place.Problem());
            continue;
        }
        const std::uint64_t failedBefore = AtomicFile::LastFailedSave();
        const std::uint64_t damagedBefore = AtomicFile::LastDamageReport();
        window->SavePreview();
        const std::vector<AtomicFile::FailedSave> failed = AtomicFile::FailedSavesSince(failedBefore);
        if (cause.cause == wdtest::SaveCause::FolderInPlace) {
            EXPECT_TRUE(failed.empty());
            EXPECT_TRUE(QFileInfo(path).isFile()) << "the view written";
            EXPECT_EQ(folder.entryList({QStringLiteral("preview.xml.broken-*")}, QDir::Dirs).size(), 1)
                << "the folder kept aside";
            EXPECT_EQ(AtomicFile::DamageReportsSince(damagedBefore).size(), 1u);
            continue;
        }
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].path, path);
        EXPECT_TRUE(failed[0].reason.Is(cause.reasonKey)) << failed[0].reason.English().toStdString();
        EXPECT_TRUE(place.Unchanged());
    }
    window.reset();
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}
