// The numbers of projectiles and area effects.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Object/EffectCatalog.h"

// The catalogue is cleared before each load, so effects from an earlier input cannot stand behind
// this one's answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent("effects.json", data, size);
    EffectCatalog::Clear();
    std::string error;
    const bool ok = EffectCatalog::Load(&error);
    fuzz::CheckAnswer(ok, error, "Content/effects.json");
    return 0;
}
