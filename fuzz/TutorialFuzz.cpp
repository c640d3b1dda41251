// The first map's tutorial tips (Content/tutorial.json).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Scenes/TutorialTips.h"

// The loader takes no path, so the input must replace the copy's tutorial.json before the call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent("tutorial.json", data, size);
    std::string error;
    const bool ok = Scenes::LoadTutorialContent(&error);
    fuzz::CheckAnswer(ok, error, "Content/tutorial.json");
    return 0;
}
