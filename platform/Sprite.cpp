/*
 * Builds a sprite covering a whole texture, and fills in opacity later, once the pixels are
 * decoded.
 */
#include "platform/Sprite.h"

namespace cf {

std::shared_ptr<const Sprite> Sprite::Create(TexturePtr texture, float pixelsPerUnit,
                                             Vector2 pivot) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = texture->path();
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->pivot = pivot;
    // A zero or negative scale would break the division in worldSize, so 64 replaces it.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 64.f;
    // Must run before the move below, which gives the texture pointer away.
    FindOpaqueWhenDecoded(*texture, {s});
    s->texture = std::move(texture);
    return s;
}

void Sprite::FindOpaqueWhenDecoded(const Texture& texture,
                                   std::vector<std::weak_ptr<Sprite>> sprites) {
    // Weak: the texture must not keep its own sprites alive.
    texture.WhenDecoded([sprites = std::move(sprites)](const Texture& t) {
        // Sprites destroyed before decoding finished fail to lock and are skipped.
        for (const auto& weak : sprites)
            if (auto s = weak.lock())
                s->opaque = t.IsOpaque(static_cast<int>(s->rect.x), static_cast<int>(s->rect.y),
                                       static_cast<int>(s->rect.w), static_cast<int>(s->rect.h));
    });
}

}  // namespace cf
