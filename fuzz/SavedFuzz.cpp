// The saved set-up record ("saved.json" in the player's data folder). Whatever the file holds,
// the reader answers a record the set-up screens can use, or none with its reason; a record
// it answers is written and read back as itself.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Serializable/DataHandler.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ContentCopy();
    const DataHandler handler(cf::Application::persistentDataPath(), "fuzz");
    cf::FileSystem::WriteAllText(handler.FilePath(), fuzz::Text(data, size));
    const std::optional<GameData> loaded = handler.Load();
    std::string error, warnings;
    const std::optional<GameData> record =
        DataHandler::Parse(fuzz::Text(data, size), &error, &warnings);
    if (loaded.has_value() != record.has_value() || (loaded && !(*loaded == *record)))
        fuzz::Broken("the file and its text read differently", error);
    fuzz::CheckAnswer(record.has_value(), error, "");
    if (!record) return 0;
    for (const auto* values : {&record->playerDropValues, &record->positionDropValues}) {
        if (values->size() != static_cast<size_t>(GameData::kDropValueCount))
            fuzz::Broken("a drop-down array of another length", std::to_string(values->size()));
        for (int32_t v : *values)
            if (v < 0) fuzz::Broken("a drop-down index below 0", std::to_string(v));
    }
    const std::optional<GameData> again = DataHandler::Parse(DataHandler::Serialise(*record));
    if (!again || !(*again == *record))
        fuzz::Broken("a record does not read back as itself", DataHandler::Serialise(*record));
    return 0;
}
