/*
 * Reads a text grid map and its scenario list into a passability grid whose y axis points up,
 * while the files count rows from the top. Load has to succeed first, because LoadScenarios flips
 * and bounds-checks coordinates with the loaded map's height and size. Both report failure through
 * `error`, which must point to a string.
 */
#include "BenchMap.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// getline leaves the '\r' of CRLF files in place; it would break the "map" comparison and make
// each row one cell too long.
void StripCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool IsPassable(char c) {
    return c == '.' || c == 'G' || c == 'S';
}

}  // namespace

// Every cell starts passable. The width is widened before multiplying, so the cell count is not
// computed in int.
BenchMap::BenchMap(std::string name, int width, int height)
    : m_Name(std::move(name)),
      m_Width(width),
      m_Height(height),
      m_Passable(static_cast<std::size_t>(width) * height, 1) {}

std::optional<BenchMap> BenchMap::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return std::nullopt;
    }
    int width = -1;
    int height = -1;
    std::string line;
    // Header keys may come in any order and unknown ones are ignored. The loop ends at "map" or at
    // the end of the file, and the check below tells the two apart.
    while (std::getline(in, line)) {
        StripCarriageReturn(line);
        if (line == "map") break;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "height") fields >> height;
        if (key == "width") fields >> width;
    }
    if (width <= 0 || height <= 0 || line != "map") {
        *error = path + ": missing width, height or map line";
        return std::nullopt;
    }
    BenchMap map(std::filesystem::path(path).stem().string(), width, height);
    for (int r = 0; r < height; ++r) {
        if (!std::getline(in, line)) {
            *error = path + ": " + std::to_string(height) + " rows expected, " + std::to_string(r) +
                     " found";
            return std::nullopt;
        }
        StripCarriageReturn(line);
        // The exact length check keeps the indexing below inside the row.
        if (static_cast<int>(line.size()) != width) {
            *error = path + ": row " + std::to_string(r) + " has " + std::to_string(line.size()) +
                     " cells, " + std::to_string(width) + " expected";
            return std::nullopt;
        }
        // With height 4, the first row read becomes y = 3 and the last y = 0.
        const int y = height - 1 - r;
        for (int x = 0; x < width; ++x) {
            map.SetPassable({x, y, 0}, IsPassable(line[static_cast<std::size_t>(x)]));
        }
    }
    return map;
}

std::vector<BenchScenario> BenchMap::LoadScenarios(const std::string& path,
                                                   std::string* error) const {
    std::vector<BenchScenario> scenarios;
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return scenarios;
    }
    std::string line;
    while (std::getline(in, line)) {
        StripCarriageReturn(line);
        std::istringstream fields(line);
        BenchScenario s;
        std::string mapFile;
        int width = 0;
        int height = 0;
        int sx = 0;
        int sy = 0;
        int gx = 0;
        int gy = 0;
        // Lines without all eight fields, such as a version line, are skipped, and further fields
        // are ignored.
        if (!(fields >> s.bucket >> mapFile >> width >> height >> sx >> sy >> gx >> gy)) continue;
        // Same flip as in Load: on a map 10 high, file row 2 becomes y = 7.
        s.start = {sx, m_Height - 1 - sy, 0};
        s.goal = {gx, m_Height - 1 - gy, 0};
        // Drops scenarios with an end outside the map; whether the end cells are passable is not
        // checked here.
        if (Bounds().Contains(s.start) && Bounds().Contains(s.goal)) scenarios.push_back(s);
    }
    // An empty result with `error` untouched means the file opened but held no usable line.
    return scenarios;
}
