/*
 * Turns a GameData record into JSON text and back, and moves that text to and from disk. Save
 * creates the directory, passes the record through Serialise and writes the result; Load reads the
 * text and passes it to Parse. Parse starts from a default record and lets the Read helpers
 * overwrite one field at a time, so one bad key costs only its own value. The helpers gather their
 * complaints in a single warnings string, which Load logs. No state is kept between calls beyond
 * the two path parts.
 */
#include "Serializable/DataHandler.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Debug.h"
#include "platform/Files.h"

using cf::Debug;
using cf::FileSystem;

namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// A whole number of any size, clamped to 32 bits; nothing for any other value. A float counts
// when it is whole (another tool may write 12500.0).
std::optional<int32_t> WholeNumber(const json& v) {
    // Tested first because the library also counts an unsigned value as an integer. 3000000000
    // comes back as 2147483647, and a value above the int64_t range is never read as signed.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(kIntMax) ? static_cast<int32_t>(kIntMax)
                                                  : static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < kIntMin) return static_cast<int32_t>(kIntMin);
        if (i > kIntMax) return static_cast<int32_t>(kIntMax);
        return static_cast<int32_t>(i);
    }
    // The parser stores integers too large for 64 bits as doubles, so 100000000000000000000
    // arrives here and is clamped to 2147483647, while 12.5 gives nothing.
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
        // Both limits are exact as doubles. The clamp must precede the cast, since converting an
        // out-of-range double to int32_t is undefined behaviour.
        if (d <= static_cast<double>(kIntMin)) return static_cast<int32_t>(kIntMin);
        if (d >= static_cast<double>(kIntMax)) return static_cast<int32_t>(kIntMax);
        return static_cast<int32_t>(d);
    }
    return std::nullopt;
}

// Appends one "key: what" entry, giving for example "woodAmount: missing; goldAmount: not a whole
// number". A null pointer means the caller wants no warnings.
void Warn(std::string* warnings, const std::string& key, const std::string& what) {
    if (!warnings) return;
    if (!warnings->empty()) *warnings += "; ";
    *warnings += key + ": " + what;
}

// Writes to the field only on success; otherwise it keeps the value it came with, which in Parse
// is the GameData default.
void ReadAmount(const json& doc, const char* key, int32_t& field, std::string* warnings) {
    auto it = doc.find(key);
    if (it == doc.end()) return Warn(warnings, key, "missing");
    if (auto n = WholeNumber(*it)) {
        field = *n;
        return;
    }
    Warn(warnings, key, "not a whole number");
}

// Every array the screens get has the same length, whatever the file held: a row without an
// element reads 0, and no row reads a negative index.
void ReadDropValues(const json& doc, const char* key, std::vector<int32_t>& field,
                    std::string* warnings) {
    auto it = doc.find(key);
    if (it == doc.end()) return Warn(warnings, key, "missing");
    if (!it->is_array()) return Warn(warnings, key, "not an array");
    // Filled apart from the field, so a missing key or a non-array returns above with the default
    // untouched. Elements past the tenth are ignored without a warning.
    std::vector<int32_t> values(GameData::kDropValueCount, 0);
    for (size_t i = 0; i < it->size() && i < values.size(); ++i) {
        std::optional<int32_t> n = WholeNumber((*it)[i]);
        if (!n)
            Warn(warnings, std::string(key) + "[" + std::to_string(i) + "]", "not a whole number");
        // The array [3, -2, "x"] becomes 3, 0, 0 and seven more zeros. Only "x" gets a warning;
        // the negative index is zeroed silently.
        values[i] = n && *n > 0 ? *n : 0;
    }
    field = std::move(values);
}

// Always exactly kDropValueCount elements in the file, whatever the screens left in the record.
json FixedLength(const std::vector<int32_t>& values) {
    // Pads a short vector with zeros and cuts a long one: two elements gain eight zeros, and of
    // twelve the last two are dropped.
    json out = json::array();
    for (int i = 0; i < GameData::kDropValueCount; ++i)
        out.push_back(static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0);
    return out;
}

}  // namespace

DataHandler::DataHandler(std::string dataPath, std::string fileName)
    : dataPath(std::move(dataPath)), fileName(std::move(fileName)) {}

std::string DataHandler::FilePath() const {
    return FileSystem::Combine(FileSystem::Combine(dataPath, fileName), kSavedFileName);
}

std::string DataHandler::Serialise(const GameData& gameData) {
    // The ordered type writes keys in the order they are assigned below; plain json would sort
    // them by name.
    ordered_json doc;
    doc["selectedMapID"] = gameData.selectedMapID;
    doc["woodAmount"] = gameData.woodAmount;
    doc["meatAmount"] = gameData.meatAmount;
    doc["goldAmount"] = gameData.goldAmount;
    doc["armyAmount"] = gameData.armyAmount;
    doc["playerDropValues"] = FixedLength(gameData.playerDropValues);
    doc["positionDropValues"] = FixedLength(gameData.positionDropValues);
    // A map id that is not UTF-8 is written with replacement characters rather than refused.
    return doc.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<GameData> DataHandler::Parse(const std::string& text, std::string* error,
                                           std::string* warnings) {
    // Malformed text makes the parser throw, and the exception ends here as an empty result with
    // its message in the error string.
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (error) *error = "saved.json: not a JSON object";
        return std::nullopt;
    }
    // From here on the result is a record, never nothing: a wrong or missing key only adds a
    // warning.
    GameData data;
    if (auto it = doc.find("selectedMapID"); it == doc.end())
        Warn(warnings, "selectedMapID", "missing");
    else if (!it->is_string())
        Warn(warnings, "selectedMapID", "not a text");
    else
        data.selectedMapID = it->get<std::string>();
    ReadAmount(doc, "woodAmount", data.woodAmount, warnings);
    ReadAmount(doc, "meatAmount", data.meatAmount, warnings);
    ReadAmount(doc, "goldAmount", data.goldAmount, warnings);
    ReadAmount(doc, "armyAmount", data.armyAmount, warnings);
    ReadDropValues(doc, "playerDropValues", data.playerDropValues, warnings);
    ReadDropValues(doc, "positionDropValues", data.positionDropValues, warnings);
    return data;
}

void DataHandler::Save(GameData gameData) const {
    // The same first two path parts as in FilePath, because fileName names a directory level here.
    std::string directory = FileSystem::Combine(dataPath, fileName);
    if (!FileSystem::CreateDirectory(directory)) {
        Debug::Log("Fail To Write : cannot create the directory " + directory);
        return;
    }
    std::string why;
    if (!FileSystem::WriteAllBytes(FilePath(), Serialise(gameData), &why))
        Debug::Log("Fail To Write : " + why);
}

std::optional<GameData> DataHandler::Load() const {
    std::string path = FilePath();
    if (!FileSystem::Exists(path)) {
        Debug::Log("Not Found target file.");
        return std::nullopt;
    }
    std::optional<std::string> text = FileSystem::ReadAllText(path);
    if (!text) {
        Debug::Log("cannot read " + path);
        return std::nullopt;
    }
    std::string error, warnings;
    std::optional<GameData> data = Parse(*text, &error, &warnings);
    if (!data) {
        Debug::Log(error);
        return std::nullopt;
    }
    // Warnings do not reject the file; the record is returned with the usable values it held.
    if (!warnings.empty()) Debug::Log("saved.json: defaults kept for " + warnings);
    return data;
}
