#include "platform/ui/UISkin.h"

#include "platform/Files.h"
#include "platform/Resources.h"

namespace cf {

SpritePtr UISkin::Frame(const std::string& name) {
    // Checked first so that a missing atlas is a quiet fallback, not a log line per widget.
    static const std::string kAtlas = "ui";
    std::string json =
        FileSystem::Combine(Application::contentPath(), "sprites/" + kAtlas + ".json");
    if (!FileSystem::Exists(json)) return nullptr;
    AtlasPtr atlas = Resources::LoadAtlas(kAtlas);
    return atlas ? atlas->GetSprite(name) : nullptr;
}

Color UISkin::PanelInk() {
    return Frame("panel") ? DarkText : LightText;
}

}  // namespace cf
