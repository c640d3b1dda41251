// The tweening library: move, jump, scale, rotate, fade and value tweens, Catmull-Rom paths,
// easings, loops (restart or yoyo), sequences, update and completion callbacks, kill by target.
//
// Tweens advance once per frame on the main loop by the game-time step (time scale 0 holds them)
// unless UseRealTime(true) asks for unscaled time. A tween bound to a target dies silently (no
// completion callback) when the target is destroyed or killed. Start values are read when the
// tween first runs, not when it is made. Sequences place children on one timeline, so chained
// steps hand their leftover time on and do not drift.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace cf {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
enum class LoopType { Restart, Yoyo };
enum class RotateMode { Fast, FastBeyond360 };
enum class PathType { Linear, CatmullRom };

float EaseValue(Ease ease, float t);

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    explicit Tween(float duration) : m_duration(duration < 0 ? 0 : duration) {}
    virtual ~Tween() { Uncount(); }

    TweenPtr WithEase(Ease e);
    // loops: number of plays (1 = once); -1 repeats forever.
    TweenPtr WithLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr WithDelay(float seconds);
    TweenPtr SetTarget(const Object* target);
    TweenPtr UseRealTime(bool realTime);
    TweenPtr SetId(std::string id);
    TweenPtr EachStep(std::function<void()> fn);
    TweenPtr WhenDone(std::function<void()> fn);

    // Ends the tween; with complete = true it first jumps to its end and runs the completion.
    void Kill(bool complete = false);
    void Pause() { m_paused = true; }
    void Play() { m_paused = false; }

    bool IsActive() const { return !m_killed && !m_completed; }
    bool IsComplete() const { return m_completed; }
    float Duration() const { return m_duration; }
    // Delay plus all loops; infinite for endless loops.
    float FullDuration() const;
    float Elapsed() const { return m_time; }
    const std::string& Id() const { return m_id; }
    bool HasTarget(const Object* o) const;
    bool TargetGone() const { return m_hasTarget && (!m_targetToken || !m_targetToken->alive); }

    // Engine use: advance by dt; returns true when finished this step.
    bool Step(float dt);
    // Sets the tween to `time` seconds after it started (delay included) and applies it.
    bool Evaluate(float time);
    void Complete();
    bool unscaled() const { return m_unscaled; }
    bool paused() const { return m_paused; }
    bool nested() const { return m_nested; }
    void SetNested() { m_nested = true; }

protected:
    virtual void Begin() {}
    // p: eased progress of the current loop (OutBack overshoots 1); raw: un-eased 0..1.
    virtual void Apply(float p, float raw) = 0;
    virtual void OnLoopRestart() {}
    // Takes this tween off its target's count once it can no longer run.
    void Uncount();

    float m_duration;
    Ease m_ease = Ease::OutQuad;  // the library's default, like the host's
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    float m_delay = 0;
    float m_time = 0;
    bool m_begun = false;
    bool m_completed = false;
    bool m_killed = false;
    bool m_paused = false;
    bool m_unscaled = false;
    bool m_nested = false;
    bool m_hasTarget = false;
    int m_lastLoop = 0;
    const Object* m_target = nullptr;
    std::shared_ptr<ObjectToken> m_targetToken;
    bool m_counted = false;  // included in m_targetToken->tweens
    std::string m_id;
    std::function<void()> m_onUpdate;
    std::function<void()> m_onComplete;
};

// Children on one timeline. Append adds after the current end, Join alongside the last appended.
class Sequence : public Tween {
public:
    Sequence() : Tween(0) {
        m_ease = Ease::Linear;
        m_items.reserve(4);  // the usual few steps in one allocation
    }
    std::shared_ptr<Sequence> Append(TweenPtr t);
    std::shared_ptr<Sequence> Join(TweenPtr t);
    std::shared_ptr<Sequence> Insert(float at, TweenPtr t);
    std::shared_ptr<Sequence> AppendWait(float seconds);
    std::shared_ptr<Sequence> AppendCall(std::function<void()> fn);
    std::shared_ptr<Sequence> InsertCallback(float at, std::function<void()> fn);

protected:
    void Apply(float p, float raw) override;
    void OnLoopRestart() override;

private:
    struct Item {
        float start = 0;
        TweenPtr tween;
        std::function<void()> callback;
        bool done = false;
    };
    std::vector<Item> m_items;
    float m_lastStart = 0;
    float m_cursor = 0;
};

class TweenManager {
public:
    void Add(const TweenPtr& t);
    void Update(float dt, float unscaledDt);
    // Kills every tween bound to the target; returns how many.
    int KillTarget(const Object* target, bool complete = false);
    int KillId(const std::string& id);
    size_t ActiveCount() const;

private:
    std::vector<TweenPtr> m_tweens;
};

// Factories. Each returns a running tween (already registered), bound to the object it changes.
namespace Tweens {
TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float end,
            float duration);
TweenPtr To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
            float duration);
TweenPtr To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
            float duration);
std::shared_ptr<Sequence> MakeSequence();
int Kill(const Object* target, bool complete = false);
int Kill(const std::string& id);
}  // namespace Tweens

// Anything with a colour whose alpha a fade can change (sprites, texts, images).
class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

TweenPtr MoveTo(Transform& t, Vector3 end, float duration);
TweenPtr MoveLocalTo(Transform& t, Vector3 end, float duration);
// Moves to `end` along `numJumps` arcs of height `jumpPower`.
TweenPtr JumpTo(Transform& t, Vector3 end, float jumpPower, int numJumps, float duration);
TweenPtr ScaleTo(Transform& t, Vector3 end, float duration);
TweenPtr ScaleTo(Transform& t, float end, float duration);
TweenPtr RotateTo(Transform& t, Vector3 endEuler, float duration,
                  RotateMode mode = RotateMode::Fast);
TweenPtr RotateLocalTo(Transform& t, Vector3 endEuler, float duration,
                       RotateMode mode = RotateMode::Fast);
// From the current position through the waypoints (three-point arcs: start, apex, end).
TweenPtr FollowPath(Transform& t, std::vector<Vector3> waypoints, float duration,
                PathType type = PathType::CatmullRom);
TweenPtr FadeTo(IColorTarget* target, float endAlpha, float duration);
TweenPtr TintTo(IColorTarget* target, Color end, float duration);

// Catmull-Rom point on the path p0..pn (ends duplicated), t in 0..1 by chord length.
Vector3 CatmullRomPoint(const std::vector<Vector3>& pts, float t);

}  // namespace cf
