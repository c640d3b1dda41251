// A unit type's file, read as the warrior's.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Unit/UnitCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent("units/warrior.json", data, size);
    std::string error;
    auto def = UnitCatalog::LoadFile("warrior", &error);
    fuzz::CheckAnswer(def != nullptr, error, "Content/units/warrior.json");
    return 0;
}
