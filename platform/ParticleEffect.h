// A small particle system: square or sprite particles emitted at a rate and in bursts, moving
// with a start speed in a cone, under gravity, shrinking and fading over their lifetime.
//
// Particles advance in Update by the game-time step (a paused match holds them). They draw from
// a private random generator, so adding an effect never shifts the game's seeded draws. Play
// restarts the emission clock; Stop ends emission and, with clear, removes live particles too.
// isPlaying stays true until emission ended and the last particle died.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/Math.h"
#include "platform/Renderer.h"
#include "platform/Sprite.h"

namespace cf {

struct ParticleSettings {
    float duration = 1.f;  // seconds of emission per cycle
    bool loop = false;     // emit again after each cycle
    bool playOnCreate = false;
    float rateOverTime = 10.f;  // particles per second while emitting
    int burstCount = 0;         // particles emitted at once when a cycle starts
    float lifetime = 0.6f;      // seconds, each particle
    float lifetimeRandom = 0.2f;
    float startSpeed = 1.f;  // world units per second
    float speedRandom = 0.5f;
    float direction = 90.f;   // degrees, 90 = up
    float spread = 360.f;     // cone width in degrees around direction
    float startSize = 0.15f;  // world units
    float endSize = 0.f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    Vector2 gravity{0, 0};   // world units per second squared
    float emitRadius = 0.f;  // particles start within this distance of the position
    int maxParticles = 200;
    bool worldSpace = true;  // false: particles move with the object
    SpritePtr sprite;        // null: plain squares
};

class ParticleEffect : public Renderer {
public:
    ParticleSettings settings;

    void Play();
    void Stop(bool clear = false);
    void Clear();
    // Emits n particles now (bounded by maxParticles).
    void Emit(int n);
    bool isPlaying() const { return m_emitting || !m_particles.empty(); }
    bool isEmitting() const { return m_emitting; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Seeds the private generator (the default derives it from the instance id).
    void SetSeed(uint32_t seed) { m_rng.seed(seed); }

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;

protected:
    void OnCreate() override;
    void Update() override;

private:
    struct Particle {
        Vector2 position;  // world, or local to the object when !worldSpace
        Vector2 velocity;
        float age = 0, lifetime = 1;
    };
    float Uniform(float lo, float hi);
    void Step(float dt);

    std::vector<Particle> m_particles;
    bool m_emitting = false;
    float m_cycleTime = 0;
    float m_emitDebt = 0;
    std::minstd_rand m_rng;
};

}  // namespace cf
