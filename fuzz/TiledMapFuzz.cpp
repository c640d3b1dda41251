// A match map: the Tiled reader, then what a match needs of the map (layers, start positions).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "Scenes/MapLoader.h"
#include "platform/Engine.h"
#include "platform/TiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ContentCopy();
    const std::string shown = "Content/maps/fuzzed.json";
    std::string error;
    auto tiled = cf::TiledMap::Parse(fuzz::Text(data, size), shown, &error);
    fuzz::CheckAnswer(tiled != nullptr, error, shown);
    if (!tiled) return 0;
    auto map = Scenes::MapLoader::FromTiled(tiled, shown, &error);
    fuzz::CheckAnswer(map != nullptr, error, shown);
    if (map) {
        // The tile layers as a scene holds them; the objects go with the engine's reset.
        Scenes::MapLoader::BuildTilemaps(*map);
        cf::Engine::Reset();
    }
    return 0;
}
