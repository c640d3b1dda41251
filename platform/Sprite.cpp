#include "platform/Sprite.h"

namespace cf {

std::shared_ptr<const Sprite> Sprite::Create(TexturePtr texture, float pixelsPerUnit,
                                             Vector2 pivot) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = texture->path();
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 64.f;
    s->opaque = texture->IsOpaque(0, 0, texture->width(), texture->height());
    s->texture = std::move(texture);
    return s;
}

}  // namespace cf
