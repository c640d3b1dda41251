#include "platform/Renderer.h"

#include "platform/ProjectSettings.h"
#include "platform/SceneObject.h"
#include "platform/SortingLayer.h"

namespace cf {

namespace {
struct RendererList {
    std::vector<Renderer*> entries;
    size_t holes = 0;
    std::vector<Renderer*> drawable;
    uint64_t nextSerial = 0;
};
constexpr size_t kNotDrawable = static_cast<size_t>(-1);
RendererList& List() {
    static RendererList list;
    return list;
}
}  // namespace

Renderer::Renderer()
    : sortingLayerName(ProjectSettings::Get().rendererSortingLayer),
      m_listIndex(List().entries.size()),
      m_serial(List().nextSerial++) {
    List().entries.push_back(this);
}

Renderer::~Renderer() {
    RendererList& list = List();
    if (m_drawableIndex != kNotDrawable) {
        Renderer* last = list.drawable.back();
        list.drawable[m_drawableIndex] = last;
        last->m_drawableIndex = m_drawableIndex;
        list.drawable.pop_back();
    }
    list.entries[m_listIndex] = nullptr;
    // The last renderer gone (a scene change, an engine reset): start the list afresh.
    if (++list.holes == list.entries.size()) {
        list.entries.clear();
        list.holes = 0;
    }
}

const std::vector<Renderer*>& Renderer::All() {
    RendererList& list = List();
    if (list.holes > 64 && list.holes * 4 > list.entries.size()) {
        size_t kept = 0;
        for (Renderer* r : list.entries)
            if (r) {
                r->m_listIndex = kept;
                list.entries[kept++] = r;
            }
        list.entries.resize(kept);
        list.holes = 0;
    }
    return list.entries;
}

const std::vector<Renderer*>& Renderer::Drawable() {
    return List().drawable;
}

void Renderer::ActiveOrEnabledChanged() {
    RendererList& list = List();
    const bool listed = m_drawableIndex != kNotDrawable;
    if (isActiveAndEnabled() == listed) return;
    if (!listed) {
        m_drawableIndex = list.drawable.size();
        list.drawable.push_back(this);
        return;
    }
    Renderer* last = list.drawable.back();
    list.drawable[m_drawableIndex] = last;
    last->m_drawableIndex = m_drawableIndex;
    list.drawable.pop_back();
    m_drawableIndex = kNotDrawable;
}

const Material& Renderer::EffectiveMaterial() const {
    return material ? *material : *Material::Default();
}

int Renderer::sortingLayerIndex() const {
    return SortingLayer::IndexOf(sortingLayerName);
}

float Renderer::SortY() const {
    return transform().position().y;
}

}  // namespace cf
