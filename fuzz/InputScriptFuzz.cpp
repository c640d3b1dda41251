// A pointer input script (--input FILE).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/InputScript.h"

// Parses straight from memory, so no content copy is made; "input.txt" is just the name faults
// must carry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = cf::InputScript::Parse(fuzz::Text(data, size), "input.txt", &error);
    fuzz::CheckAnswer(script.has_value(), error, "input.txt");
    return 0;
}
