// Grid maps in the octile text format of the public path-finding benchmark sets (a short header,
// then one text row per map row) and their scenario files of start/goal pairs. For benchmarks only.
//
// The first row of the file is the top of the map: file row r becomes cell row y = height - 1 - r,
// so the map reads upright with y growing upwards as in the game. Scenario coordinates are given
// in file rows and are converted the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

struct BenchScenario {
    int bucket = 0;
    cf::IntVec3 start;
    cf::IntVec3 goal;
};

class BenchMap {
public:
    // nullopt with a reason in *error when the file is missing or malformed.
    static std::optional<BenchMap> Load(const std::string& path, std::string* error);
    // Scenarios whose cells lie on the map; empty when the file is missing.
    std::vector<BenchScenario> LoadScenarios(const std::string& path, std::string* error) const;

    // A map of the given size with every cell passable.
    BenchMap(std::string name, int width, int height);

    const std::string& Name() const { return m_Name; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    cf::CellBounds Bounds() const { return {{0, 0, 0}, {m_Width, m_Height, 1}}; }
    bool Passable(cf::IntVec3 cell) const {
        return Bounds().Contains(cell) && m_Passable[Index(cell)] != 0;
    }
    void SetPassable(cf::IntVec3 cell, bool passable) {
        if (Bounds().Contains(cell)) m_Passable[Index(cell)] = passable ? 1 : 0;
    }

private:
    std::size_t Index(cf::IntVec3 cell) const {
        return static_cast<std::size_t>(cell.x) * m_Height + static_cast<std::size_t>(cell.y);
    }

    std::string m_Name;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::uint8_t> m_Passable;  // column-major, like the path-finding grid
};
