// The map's object templates: the click pointer (CF_FUZZ_FILE objects/pointer.json) and the
// gold mine (objects/gold_mine.json), one program each.
#include <cstring>

#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Object/Pointer.h"
#include "Unit/GoldMinerUnit.h"
#include "platform/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent(CF_FUZZ_FILE, data, size);
    std::string error;
    const bool pointer = std::strcmp(CF_FUZZ_FILE, "objects/pointer.json") == 0;
    cf::RecipePtr made =
        pointer ? Pointer::LoadTemplate(&error) : GoldMinerUnit::LoadTemplate(&error);
    fuzz::CheckAnswer(made != nullptr, error, std::string("Content/") + CF_FUZZ_FILE);
    // A template that loads is also made once, as a match makes it.
    if (made) made->Clone({0, 0, 0});
    cf::Engine::Reset();
    return 0;
}
