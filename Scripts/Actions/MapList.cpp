/*
 * Turns the map list file into entries, stopping at the first fault. Load settles the list's shape
 * and length, then has ReadEntry build each map in list order and compares its MapID with those
 * already accepted. Faults are raised deep inside the helpers and end the whole Run, so the
 * helpers return only valid values and need no error results.
 */
#include "Actions/MapList.h"

#include <nlohmann/json.hpp>

#include "Actions/ActionContentReader.h"
#include "platform/Resources.h"

using nlohmann::json;
using R = ActionContentReader;

namespace {

constexpr int kMinPlayers = 2;
constexpr int kMaxPlayers = 4;

// "[i]" built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "[" + std::to_string(i).
std::string Bracketed(size_t i) {
    std::string out = "[";
    out += std::to_string(i);
    out += ']';
    return out;
}

// Numbers and texts end up as the same kind of id: 7 and "7" both become "7" and so count as
// duplicates of each other.
std::string ReadMapID(const json& v, const std::string& path) {
    // A whole number out of range faults here instead of falling through to the text case.
    if (v.is_number_integer()) return std::to_string(R::ReadInt(v, path, 1, 1000000));
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    R::Fail(path, "must be a whole number from 1 or a non-empty text");
}

std::vector<cf::Vector2> ReadPositions(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() < kMinPlayers || v.size() > kMaxPlayers)
        R::Fail(path, "must hold 2 to 4 start positions");
    std::vector<cf::Vector2> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(R::ReadPoint(v[i], path + Bracketed(i)));
    return out;
}

// `index` is the zero-based place in the list; it labels faults ("[2].MapID") and fixes the
// expected build position.
MapList::Entry ReadEntry(const json& e, size_t index) {
    const std::string at = Bracketed(index);
    const std::string p = at + ".";
    if (!e.is_object()) R::Fail(at, "must be an object");
    R::RejectUnknownKeys(e,
                         {"file", "BuildPosition", "MapID", "MapName", "Description", "Preview",
                          "Players", "Width", "Height", "PlayerPositions", "PrePlacedSides"},
                         p);
    MapList::Entry out;
    out.file = R::ReadText(R::Require(e, "file", p + "file"), p + "file");
    auto map = std::make_shared<MapSO>();
    map->MapID = ReadMapID(R::Require(e, "MapID", p + "MapID"), p + "MapID");
    map->MapName = R::ReadText(R::Require(e, "MapName", p + "MapName"), p + "MapName");
    map->Description =
        R::ReadText(R::Require(e, "Description", p + "Description"), p + "Description");
    const std::string preview = R::ReadText(R::Require(e, "Preview", p + "Preview"), p + "Preview");
    // The picture is resolved at load, so a missing one refuses the list and an accepted map has a
    // non-null MapImage.
    map->MapImage = cf::Resources::FindSprite("maps/" + preview);
    if (!map->MapImage) R::Fail(p + "Preview", "no picture Content/maps/" + preview);
    map->PlayerPositions = ReadPositions(R::Require(e, "PlayerPositions", p + "PlayerPositions"),
                                         p + "PlayerPositions");
    // Optional cross-check. It has to follow the reading of PlayerPositions, because PlayerCount
    // is the size of that list.
    if (e.contains("Players") &&
        R::ReadInt(e["Players"], p + "Players", kMinPlayers, kMaxPlayers) != map->PlayerCount())
        R::Fail(p + "Players", "differs from the number of PlayerPositions");
    // The first entry expects 2 and the entry at index 3 expects 5, so moving an entry means
    // renumbering any BuildPosition given.
    const int position = 2 + static_cast<int>(index);
    if (e.contains("BuildPosition") &&
        R::ReadInt(e["BuildPosition"], p + "BuildPosition", 0, 1000) != position)
        R::Fail(p + "BuildPosition", "must be " + std::to_string(position) + " (2 + its place)");
    out.map = map;
    return out;
}

}  // namespace

std::optional<std::vector<MapList::Entry>> MapList::Load(std::string* error) {
    std::vector<Entry> entries;
    bool ok = ActionContentReader(kFile).Run(
        [&](const json& top) {
            // Accepts a bare array or an object holding it under "maps". The contains test must
            // come first, since indexing a const json by an absent key is not allowed; an object
            // without "maps" fails the array test below.
            const json& list = top.is_object() && top.contains("maps") ? top["maps"] : top;
            if (!list.is_array() || list.empty())
                R::Fail("(file)", "must be a non-empty list of maps");
            // Tested before any entry is read, so an overlong list reports its length and not a
            // fault inside an entry.
            if (list.size() > kMaxMaps)
                R::Fail("(file)", "holds " + std::to_string(list.size()) + " maps, more than the " +
                                      std::to_string(kMaxMaps) + " build positions 2 to " +
                                      std::to_string(1 + kMaxMaps) + " have room for");
            for (size_t i = 0; i < list.size(); ++i) {
                Entry e = ReadEntry(list[i], i);
                // Compares with earlier entries only, so the later of two equal ids is the one
                // reported.
                for (size_t k = 0; k < entries.size(); ++k)
                    if (entries[k].map->MapID == e.map->MapID)
                        R::Fail(Bracketed(i) + ".MapID", "repeats the MapID of " + Bracketed(k));
                entries.push_back(std::move(e));
            }
        },
        error);
    // Entries read before the fault are dropped; the caller gets the full list or none.
    if (!ok) return std::nullopt;
    return entries;
}
