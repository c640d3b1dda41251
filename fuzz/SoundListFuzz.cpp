// The list of sound effects and music tracks with their files.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Manager/AudioManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteContent("sounds/sounds.json", data, size);
    std::string error;
    auto list = AudioManager::ReadSoundList(path, error);
    fuzz::CheckAnswer(list.has_value(), error, "Content/sounds/");
    return 0;
}
