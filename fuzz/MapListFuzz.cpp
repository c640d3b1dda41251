// The list of playable maps, as the set-up screens read it.
#include "Actions/MapList.h"
#include "FuzzCheck.h"
#include "FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent(MapList::kFile, data, size);
    std::string error;
    auto list = MapList::Load(&error);
    fuzz::CheckAnswer(list.has_value(), error, "Content/maps/maps.json");
    return 0;
}
