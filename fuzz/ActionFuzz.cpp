// One of the action files or an opponent's stage plan (CF_FUZZ_FILE, one program each), read
// with the real unit and structure types behind it, as a match loads them.
#include "Actions/ActionCatalog.h"
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Unit/StructureCatalog.h"
#include "Unit/UnitCatalog.h"

namespace {

void LoadTypes() {
    fuzz::ContentCopy();
    std::string error;
    if (!UnitCatalog::LoadAll(&error) || !StructureCatalog::LoadAll(&error))
        fuzz::Broken("the shipped types do not load", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool typesLoaded = (LoadTypes(), true);
    (void)typesLoaded;
    fuzz::WriteContent(CF_FUZZ_FILE, data, size);
    std::string error;
    const bool ok = ActionCatalog::LoadAll(&StructureCatalog::Template, &error);
    // A fault may be named in a unit file that asks for an action this file no longer has.
    fuzz::CheckAnswer(ok, error, "");
    return 0;
}
