// Runs GoogleTest inside one QApplication with the user-interface harness
// (UiHarness.h): a fresh run-time tree, fresh singletons and fake seams per
// test.
#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace ui {
void InstallEnvironment();
}

int main(int argc, char **argv)
{
    // Listing the tests (ctest's discovery) needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing)
        ui::InstallEnvironment();
    return RUN_ALL_TESTS();
}
