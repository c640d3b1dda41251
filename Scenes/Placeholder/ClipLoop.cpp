/*
 * Picks the frame as floor((elapsed + phase) * fps) modulo the frame count: at 10 fps with 4
 * frames, 0.53 s gives 5 % 4 = 1.
 */
#include "Scenes/Placeholder/ClipLoop.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

void ClipLoop::Update() {
    if (!clip || clip->frames.empty() || clip->fps <= 0) return;
    m_time += cf::Time::deltaTime();
    auto n = static_cast<long>(clip->frames.size());
    long frame = static_cast<long>(std::floor((m_time + phase) * clip->fps)) % n;
    if (auto* sr = GetComponent<cf::SpriteRenderer>()) sr->sprite = clip->frames[frame];
}
