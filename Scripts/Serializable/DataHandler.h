// Reads and writes the saved set-up record as "<dataPath>/<fileName>/saved.json".
//
// The file is outside input: whatever it holds, Load never throws and never hands back a record
// the screens cannot use. A file that is not a JSON object is rejected whole (the defaults are used
// and the file stays until the next save); in an object, each key that is missing or of the wrong
// type keeps its default, integers are clamped to 32 bits, drop-down indexes below 0 read as 0, and
// both arrays come back with exactly GameData::kDropValueCount elements (missing ones 0).
// Save writes through a temporary file and a rename, so the old file stays whole until the new
// one is complete on disk.
//
// Cost: one small file read or written whole, on the main thread.
#pragma once

#include <optional>
#include <string>

#include "Serializable/GameData.h"

class DataHandler {
public:
    static constexpr const char* kSavedFileName = "saved.json";

    // The base directory.
    std::string dataPath;
    // Despite its name, the subdirectory of dataPath that holds "saved.json".
    std::string fileName;

    DataHandler() = default;
    DataHandler(std::string dataPath, std::string fileName);

    // Writes the record; a failure is logged as "Fail To Write : <why>" and leaves the old file.
    void Save(GameData gameData) const;
    // The record in the file; nothing when there is no file ("Not Found target file." is logged)
    // or it cannot be read as a JSON object (the reason is logged).
    std::optional<GameData> Load() const;

    // The file's path.
    std::string FilePath() const;

    // The file's text for a record: one indented JSON object, keys in declaration order.
    static std::string Serialise(const GameData& gameData);
    // The record for a file's text, read as Load reads it; nothing when the text is not a JSON
    // object, with the reason in `error`. Keys that were set aside are named in `warnings`.
    static std::optional<GameData> Parse(const std::string& text, std::string* error = nullptr,
                                         std::string* warnings = nullptr);
};
