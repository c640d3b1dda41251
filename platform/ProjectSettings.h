// The game's own names that the engine works with, read from Content/project.json: the physics
// layers (a layer's number is its place in the list), the sorting layers (back to front), the
// sorting layer each kind of renderer starts on, the window title and the name of the folder
// saved files go in. The engine itself names none of them.
//
//   { "windowTitle": "...", "dataDirectory": "mygame",
//     "physicsLayers": ["Default", ...], "sortingLayers": ["Background", ...],
//     "startingSortingLayers": { "renderer": "...", "tileMap": "...", "worldText": "...",
//                                "canvas": "..." } }
//
// Load() is the start-up check: a missing file or a wrong key is one line naming the file and
// the key. Get() loads on first use when nobody called Load() (benchmarks, tools); a failed load
// is logged once and leaves every list empty, so every layer name then reads as unknown.
//
// Cost: Get() is a flag test after the first call.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cf {

class ProjectSettings {
public:
    std::string windowTitle;
    // One plain folder name (letters, digits, '.', '_', '-'; not starting with '.').
    std::string dataDirectory;
    std::vector<std::string> physicsLayers;  // at most 32
    std::vector<std::string> sortingLayers;
    // Where a renderer of each kind starts; all of them name entries of sortingLayers. Names
    // that are not sorting layers draw on `rendererSortingLayer`.
    std::string rendererSortingLayer, tileMapSortingLayer, worldTextSortingLayer,
        canvasSortingLayer;

    // Reads Content/project.json under Application::contentPath() and makes it current. On a
    // fault the current settings stay as they were and `error` gets "<file>: <key>: <what>".
    static bool Load(std::string* error);
    static const ProjectSettings& Get();
    // Checks `text` as the content of `file` (the name used in the error line).
    static std::optional<ProjectSettings> Parse(const std::string& text, const std::string& file,
                                                std::string* error);
};

}  // namespace cf
