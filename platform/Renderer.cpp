#include "platform/Renderer.h"

#include "platform/GameObject.h"
#include "platform/ProjectSettings.h"
#include "platform/SortingLayer.h"

namespace cf {

Renderer::Renderer() : sortingLayerName(ProjectSettings::Get().rendererSortingLayer) {}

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
