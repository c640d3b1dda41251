#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ProjectSettings.h"

// Every test program keeps saved files in a private temporary folder, never the player's.
int main(int argc, char** argv) {
    // Before any test points the content folder elsewhere: the names hold for the whole run.
    std::string error;
    if (!cf::ProjectSettings::Load(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("castlefront-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("CASTLEFRONT_DATA_DIR", dir.c_str(), 1);
    // No test opens a real window or sound device unless its runner asks for one. Set here, not
    // as a ctest property: a discovered test's ENVIRONMENT keeps only the first of several.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The real program the end-to-end tests start is leak-checked with the suppressions
    // scripts/test gives (system libraries' own allocations only), however the tests were run.
    ::setenv("LSAN_OPTIONS", "suppressions=" CF_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0",
             0);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
