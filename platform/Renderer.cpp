#include "platform/Renderer.h"

#include "platform/SceneObject.h"
#include "platform/ProjectSettings.h"
#include "platform/SortingLayer.h"

namespace cf {

namespace {
struct RendererList {
    std::vector<Renderer*> entries;
    size_t holes = 0;
};
RendererList& List() {
    static RendererList list;
    return list;
}
}  // namespace

Renderer::Renderer()
    : sortingLayerName(ProjectSettings::Get().rendererSortingLayer),
      m_listIndex(List().entries.size()) {
    List().entries.push_back(this);
}

Renderer::~Renderer() {
    RendererList& list = List();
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
