// Runs GoogleTest inside a QApplication, for tests that need widgets or an
// event loop. Built with WD_UI_HARNESS it also installs the user-interface
// harness (UiHarness.h): a fresh run-time tree, fresh singletons and fake
// seams per test.
#include "UiFont.h"

#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#ifdef WD_UI_HARNESS
namespace ui {
void InstallEnvironment();
}
#endif

int main(int argc, char **argv)
{
    // Listing the tests (ctest's discovery) needs no display, so it works
    // before the platform is chosen.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // Widgets draw with the program's faces, whatever the desktop's language.
    UiFont::MatchFontsInEnglish();
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef WD_UI_HARNESS
    if (!listing)
        ui::InstallEnvironment();
#endif
    return RUN_ALL_TESTS();
}
