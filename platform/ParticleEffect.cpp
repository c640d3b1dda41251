/*
 * Simulates and draws a set of short-lived particles. Play starts a cycle with a burst; each
 * Update then moves the living ones, removes the expired and emits new ones by rate, all through
 * Emit. Positions are in the world or relative to the object, depending on settings.worldSpace,
 * and Draw and WorldBounds add the object's position in the relative case.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/RenderContext.h"
#include "platform/Time.h"

namespace cf {

void ParticleEffect::OnCreate() {
    // The seed depends on the instance id alone, so the same id gets the same random stream.
    m_rng.seed(static_cast<uint32_t>(GetInstanceID() * 2654435761u + 1));
    if (settings.playOnCreate) Play();
}

float ParticleEffect::Uniform(float lo, float hi) {
    // The distribution needs its bounds in order; sorting them lets a negative spread or random
    // setting work.
    std::uniform_real_distribution<float> d(std::min(lo, hi), std::max(lo, hi));
    return d(m_rng);
}

// Particles already alive stay, and the burst comes at once instead of at the next step.
void ParticleEffect::Play() {
    m_emitting = true;
    m_cycleTime = 0;
    m_emitDebt = 0;
    Emit(settings.burstCount);
}

void ParticleEffect::Stop(bool clear) {
    m_emitting = false;
    // Without clear, living particles play out their time.
    if (clear) Clear();
}

void ParticleEffect::Clear() {
    m_particles.clear();
}

void ParticleEffect::Emit(int n) {
    const ParticleSettings& s = settings;
    Vector2 origin = s.worldSpace ? Vector2(transform().position()) : Vector2{};
    // Particles over the limit are dropped, not owed for later.
    for (int i = 0; i < n && static_cast<int>(m_particles.size()) < s.maxParticles; ++i) {
        Particle p;
        // Half the spread to each side: direction 90 with spread 30 gives 75 to 105 degrees.
        float dirDeg = s.direction + Uniform(-s.spread / 2, s.spread / 2);
        float speed = std::max(0.f, s.startSpeed + Uniform(-s.speedRandom, s.speedRandom));
        float rad = dirDeg * MathUtil::Deg2Rad;
        p.velocity = {std::cos(rad) * speed, std::sin(rad) * speed};
        p.position = origin;
        if (s.emitRadius > 0) {
            // The square root spreads points evenly over the disc; a plain uniform radius would
            // crowd the centre.
            float a = Uniform(0, 2 * MathUtil::PI), r = s.emitRadius * std::sqrt(Uniform(0, 1));
            p.position += Vector2{std::cos(a) * r, std::sin(a) * r};
        }
        // The floor keeps the lifetime above zero, as Draw divides by it.
        p.lifetime = std::max(0.01f, s.lifetime + Uniform(-s.lifetimeRandom, s.lifetimeRandom));
        m_particles.push_back(p);
    }
}

void ParticleEffect::Update() {
    Step(Time::deltaTime());
}

void ParticleEffect::Step(float dt) {
    if (dt <= 0) return;
    // Runs before emission, so new particles are first moved in the next step.
    for (auto& p : m_particles) {
        p.age += dt;
        p.velocity += settings.gravity * dt;
        p.position += p.velocity * dt;
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());
    if (!m_emitting) return;
    float remaining = dt;
    while (m_emitting && remaining > 0) {
        float cycleLeft = std::max(settings.duration - m_cycleTime, 0.f);
        // A step stops at the end of the cycle: with duration 1, 0.9 elapsed and dt 0.3, it takes
        // 0.1, restarts with a burst, then takes 0.2.
        float step = std::min(remaining, cycleLeft);
        m_cycleTime += step;
        remaining -= step;
        m_emitDebt += settings.rateOverTime * step;
        // The fraction carries over: rate 10 at dt 0.016 adds 0.16 a step, so the seventh step
        // reaches 1.12, emits one and keeps 0.12.
        int n = static_cast<int>(m_emitDebt);
        m_emitDebt -= static_cast<float>(n);
        Emit(n);
        if (m_cycleTime >= settings.duration) {
            // A duration of zero or less uses up no time, so looping on it would never end.
            if (!settings.loop || settings.duration <= 0) {
                m_emitting = false;
            } else {
                m_cycleTime = 0;
                Emit(settings.burstCount);
            }
        }
    }
}

Rect ParticleEffect::WorldBounds() const {
    Vector2 base = settings.worldSpace ? Vector2{} : Vector2(transform().position());
    // The box starts at the object's position, so it is valid with no particles and includes that
    // point.
    Vector2 p0 = transform().position();
    float x0 = p0.x, x1 = p0.x, y0 = p0.y, y1 = p0.y;
    for (auto& p : m_particles) {
        Vector2 q = p.position + base;
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    float pad = std::max(settings.startSize, settings.endSize);
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void ParticleEffect::Draw(RenderContext& ctx) {
    if (m_particles.empty()) return;
    const ParticleSettings& s = settings;
    Vector2 base = s.worldSpace ? Vector2{} : Vector2(transform().position());
    Color tint = EffectiveMaterial().color;
    for (const Particle& p : m_particles) {
        float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        float size = s.startSize + (s.endSize - s.startSize) * t;
        Color c = Color::Lerp(s.startColor, s.endColor, t);
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        // A size or alpha that has faded to zero leaves nothing to draw.
        if (size <= 0 || c.a <= 0) continue;
        Vector2 q = p.position + base;
        Rect world{q.x - size / 2, q.y - size / 2, size, size};
        if (s.sprite) {
            ctx.DrawSpriteRect(*s.sprite, world, c);
        } else {
            Graphics::FillRect(ctx.WorldToScreen(world), c);
        }
    }
}

}  // namespace cf
