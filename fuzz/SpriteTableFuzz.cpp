// A sprite sheet's table (frames, clips and their events), read as the warrior's beside its
// real picture.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteContent("sprites/warrior.json", data, size);
    std::string error;
    auto atlas = cf::Atlas::Load(path, "Content/sprites/warrior.json", &error);
    // A fault of the picture the table names is named after the picture.
    fuzz::CheckAnswer(atlas != nullptr, error, "Content/sprites/");
    return 0;
}
