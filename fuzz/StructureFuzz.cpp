// The structure kinds, read with the real unit types behind them (a tower names one).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Unit/StructureCatalog.h"
#include "Unit/UnitCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool typesLoaded = [] {
        fuzz::ContentCopy();
        std::string error;
        if (!UnitCatalog::LoadAll(&error)) fuzz::Broken("the shipped units do not load", error);
        return true;
    }();
    (void)typesLoaded;
    fuzz::WriteContent(StructureCatalog::kFile, data, size);
    std::string error;
    const bool ok = StructureCatalog::LoadAll(&error);
    fuzz::CheckAnswer(ok, error, "Content/structures/structures.json");
    return 0;
}
