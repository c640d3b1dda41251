// The table of single pictures and materials (Content/resources.json), checked against the real
// sprite sheets (read once, on the first input: the check keeps the sheets it has read).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent("resources.json", data, size);
    std::string error;
    const bool ok = cf::Resources::CheckContent(&error);
    fuzz::CheckAnswer(ok, error, "Content/resources.json");
    return 0;
}
