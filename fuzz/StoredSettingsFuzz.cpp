// The player's stored settings file, as the game finds it in the data folder: anything there
// reads as values or as the defaults, never a fault.
#include <cstdio>
#include <cstdlib>

#include "FuzzContent.h"
#include "platform/Files.h"
#include "platform/StoredSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ContentCopy();
    cf::FileSystem::WriteAllText(cf::StoredSettings::FilePath(), fuzz::Text(data, size));
    cf::StoredSettings::Reload();
    cf::StoredSettings::GetInt("Volume", 7);
    cf::StoredSettings::SetInt("Volume", 3);
    cf::StoredSettings::Save();
    cf::StoredSettings::Reload();
    if (cf::StoredSettings::GetInt("Volume", 7) != 3) {
        std::fprintf(stderr, "cf-fuzz: a saved setting did not read back\n");
        std::abort();
    }
    return 0;
}
