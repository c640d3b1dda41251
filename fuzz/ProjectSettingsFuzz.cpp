// The project's settings (Content/project.json).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/ProjectSettings.h"

// The text is parsed from memory and no file is written; the path serves as the name a fault must
// show.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto settings =
        cf::ProjectSettings::Parse(fuzz::Text(data, size), "Content/project.json", &error);
    fuzz::CheckAnswer(settings.has_value(), error, "Content/project.json");
    return 0;
}
