#include "platform/Renderer.h"

#include <algorithm>

#include "platform/ProjectSettings.h"
#include "platform/SceneObject.h"
#include "platform/SortingLayer.h"

namespace cf {

namespace {
// The drawable renderers in creation order: `listed` with their serials beside them (null where
// one left since the last close-up; the serials stay, so a renderer is found by binary search),
// and `joined`, those that came in since, merged into their places at the next Drawable().
struct DrawableList {
    static constexpr size_t kMaxJoined = 64;
    std::vector<Renderer*> listed;
    std::vector<uint64_t> serials;
    size_t holes = 0;
    std::vector<Renderer*> joined;
    std::vector<Renderer*> mergedBuffer;
    std::vector<uint64_t> serialBuffer;

    void Add(Renderer* r) {
        joined.push_back(r);
        // Kept short, so a removal finds its renderer among them quickly also where nothing
        // draws (headless runs) and the list is never asked for.
        if (joined.size() >= kMaxJoined) CloseUp();
    }
    void Remove(Renderer* r) {
        const uint64_t serial = r->creationSerial();
        auto it = std::lower_bound(serials.begin(), serials.end(), serial);
        if (it != serials.end() && *it == serial) {
            const size_t i = static_cast<size_t>(it - serials.begin());
            if (listed[i] == r) {
                listed[i] = nullptr;
                if (++holes == listed.size()) {  // all gone: start afresh
                    listed.clear();
                    serials.clear();
                    holes = 0;
                }
                return;
            }
        }
        if (auto j = std::find(joined.begin(), joined.end(), r); j != joined.end()) {
            *j = joined.back();
            joined.pop_back();
        }
    }
    void CloseUp() {
        if (holes == 0 && joined.empty()) return;
        std::sort(joined.begin(), joined.end(), [](const Renderer* a, const Renderer* b) {
            return a->creationSerial() < b->creationSerial();
        });
        mergedBuffer.clear();
        serialBuffer.clear();
        size_t j = 0;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (!listed[i]) continue;
            for (; j < joined.size() && joined[j]->creationSerial() < serials[i]; ++j) {
                mergedBuffer.push_back(joined[j]);
                serialBuffer.push_back(joined[j]->creationSerial());
            }
            mergedBuffer.push_back(listed[i]);
            serialBuffer.push_back(serials[i]);
        }
        for (; j < joined.size(); ++j) {
            mergedBuffer.push_back(joined[j]);
            serialBuffer.push_back(joined[j]->creationSerial());
        }
        listed.swap(mergedBuffer);
        serials.swap(serialBuffer);
        joined.clear();
        holes = 0;
    }
};

struct RendererList {
    std::vector<Renderer*> entries;
    size_t holes = 0;
    DrawableList drawable;
    uint64_t nextSerial = 0;
};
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
    if (m_drawable) list.drawable.Remove(this);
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
    DrawableList& list = List().drawable;
    list.CloseUp();
    return list.listed;
}

void Renderer::ActiveOrEnabledChanged() {
    if (isActiveAndEnabled() == m_drawable) return;
    m_drawable = !m_drawable;
    if (m_drawable)
        List().drawable.Add(this);
    else
        List().drawable.Remove(this);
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
