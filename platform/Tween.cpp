/*
 * Moves values over time through easing curves, alone or on a shared timeline. A tween made here
 * is registered with the engine's TweenManager, whose Update calls Step; Step advances the time
 * and calls Evaluate, which works out the loop and progress and hands the result to the subclass's
 * Apply. A Sequence's Apply calls Evaluate on its children directly, so the manager skips tweens
 * marked as nested. Tweens with a target are counted on the target's token, and that count has to
 * go down exactly once when a tween ends or changes target.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace cf {

float EaseValue(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.f);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
        case Ease::OutBack: {
            // s sets how far the curve runs past the end: at t = 0.5 the result is already about
            // 1.088, and at t = 1 it is back to 1.
            const float s = 1.70158f;
            float u = t - 1.f;
            return u * u * ((s + 1.f) * u + s) + 1.f;
        }
    }
    return t;
}

// ---- Tween ------------------------------------------------------------------------------------

TweenPtr Tween::WithEase(Ease e) {
    m_ease = e;
    return shared_from_this();
}
TweenPtr Tween::WithLoops(int loops, LoopType type) {
    // 0 loops counts as one; a negative number repeats without end.
    m_loops = loops == 0 ? 1 : loops;
    m_loopType = type;
    return shared_from_this();
}
TweenPtr Tween::WithDelay(float seconds) {
    m_delay = seconds < 0 ? 0 : seconds;
    return shared_from_this();
}
TweenPtr Tween::SetTarget(const Object* target) {
    // Must come first: Uncount takes one off the old token, which is replaced below.
    Uncount();
    m_target = target;
    m_hasTarget = target != nullptr;
    m_targetToken = target ? target->Token() : nullptr;
    if (m_targetToken && IsActive()) {
        ++m_targetToken->tweens;
        m_counted = true;
    }
    return shared_from_this();
}

void Tween::Uncount() {
    if (!m_counted) return;
    m_counted = false;
    --m_targetToken->tweens;
}
TweenPtr Tween::UseRealTime(bool realTime) {
    m_unscaled = realTime;
    return shared_from_this();
}
TweenPtr Tween::SetId(std::string id) {
    m_id = std::move(id);
    return shared_from_this();
}
TweenPtr Tween::EachStep(std::function<void()> fn) {
    m_onUpdate = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::WhenDone(std::function<void()> fn) {
    m_onComplete = std::move(fn);
    return shared_from_this();
}

float Tween::FullDuration() const {
    if (m_loops < 0) return std::numeric_limits<float>::infinity();
    // The delay is spent once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5.
    return m_delay + m_duration * static_cast<float>(m_loops);
}

bool Tween::HasTarget(const Object* o) const {
    return m_hasTarget && m_target == o;
}

// Sets the tween to an absolute time, delay included, and returns true once the last loop has
// ended. Begin waits for the first call past the delay, so start values are read then.
bool Tween::Evaluate(float time) {
    m_time = time;
    if (time < m_delay) return false;
    float lt = time - m_delay;
    if (!m_begun) {
        m_begun = true;
        Begin();
    }
    bool done = false;
    int loop = 0;
    float raw = 1.f;
    if (m_duration <= 0) {
        done = true;
        loop = m_loops > 0 ? m_loops - 1 : 0;
    } else if (m_loops > 0 && lt >= m_duration * static_cast<float>(m_loops) - 1e-6f) {
        done = true;
        loop = m_loops - 1;
    } else {
        loop = static_cast<int>(std::floor(lt / m_duration));
        // With duration 1, 3 loops and no delay, time 2.25 gives loop 2 and raw 0.25.
        raw = (lt - static_cast<float>(loop) * m_duration) / m_duration;
    }
    if (loop != m_lastLoop) {
        m_lastLoop = loop;
        if (m_loopType == LoopType::Restart) OnLoopRestart();
    }
    float p = raw;
    // Odd loops run backwards, so a Yoyo with 2 loops ends at its start value.
    if (m_loopType == LoopType::Yoyo && (loop % 2) == 1) p = 1.f - p;
    Apply(EaseValue(m_ease, p), p);
    if (m_onUpdate) m_onUpdate();
    return done;
}

bool Tween::Step(float dt) {
    if (!IsActive() || m_paused) return false;
    // The transform and colour setters made further down hold plain pointers, so a tween whose
    // target is gone has to stop before Evaluate writes through them.
    if (TargetGone()) {
        m_killed = true;
        Uncount();
        return false;
    }
    bool done = Evaluate(m_time + dt);
    if (done && IsActive()) Complete();
    return done;
}

void Tween::Complete() {
    if (m_completed || m_killed) return;
    // Set before the callback, so that a call back into Complete does nothing.
    m_completed = true;
    Uncount();
    if (m_onComplete) {
        // The copy keeps the running function alive if the callback installs another with
        // WhenDone.
        auto fn = m_onComplete;
        fn();
    }
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    // An endless tween has no final value to jump to, so it stops where it is.
    if (complete && m_loops > 0 && !TargetGone()) {
        Evaluate(FullDuration());
        Complete();
    }
    // Comes after Complete, which does nothing on a killed tween.
    m_killed = true;
    Uncount();
}

// ---- Sequence ---------------------------------------------------------------------------------

std::shared_ptr<Sequence> Sequence::Append(TweenPtr t) {
    return Insert(m_cursor, std::move(t));
}

// Starts beside the tween inserted last, not at the cursor: after appending one of 1 s and one of
// 2 s, a joined tween starts at 1 and the cursor stays at 3 unless the new one ends later. Waits
// and callbacks do not move this start.
std::shared_ptr<Sequence> Sequence::Join(TweenPtr t) {
    float start = m_lastStart;
    auto self = Insert(start, std::move(t));
    return self;
}

std::shared_ptr<Sequence> Sequence::Insert(float at, TweenPtr t) {
    if (t) {
        t->SetNested();
        m_items.push_back({at, t, nullptr, false});
        m_lastStart = at;
        // The length is read now, so loops and delay must be set on the child before it is
        // inserted.
        m_cursor = std::max(m_cursor, at + t->FullDuration());
        m_duration = std::max(m_duration, at + t->FullDuration());
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::AppendWait(float seconds) {
    m_cursor += std::max(0.f, seconds);
    m_duration = std::max(m_duration, m_cursor);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

std::shared_ptr<Sequence> Sequence::AppendCall(std::function<void()> fn) {
    return InsertCallback(m_cursor, std::move(fn));
}

std::shared_ptr<Sequence> Sequence::InsertCallback(float at, std::function<void()> fn) {
    // The cursor stays put, so a tween appended after AppendCall starts at the moment of the call.
    m_items.push_back({at, nullptr, std::move(fn), false});
    m_duration = std::max(m_duration, at);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

void Sequence::OnLoopRestart() {
    for (auto& it : m_items) it.done = false;
}

void Sequence::Apply(float p, float /*raw*/) {
    // The sequence's own ease bends its whole timeline (linear unless set).
    float t = p * m_duration;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Children may be killed from callbacks; read by index.
        Item& it = m_items[i];
        if (it.done || t + 1e-6f < it.start) continue;
        if (it.callback) {
            // Marked and copied before the call, because the callback may add items and so move
            // the one that `it` refers to.
            it.done = true;
            auto fn = it.callback;
            fn();
            continue;
        }
        Tween& child = *it.tween;
        if (!child.IsActive() || child.TargetGone()) {
            it.done = true;
            continue;
        }
        // The child gets its own time, so its delay, loops and ease apply within its slot: start 1
        // and t = 1.5 give 0.5.
        bool finished = child.Evaluate(t - it.start);
        if (finished) {
            it.done = true;
            child.Complete();
        }
    }
}

// ---- Manager ----------------------------------------------------------------------------------

void TweenManager::Add(const TweenPtr& t) {
    m_tweens.push_back(t);
}

void TweenManager::Update(float dt, float unscaledDt) {
    // Tweens made by callbacks wait for the next frame. Nothing leaves the list before the
    // sweep below, so each tween stays owned while it steps even if the list grows.
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* t = m_tweens[i].get();
        if (t->nested()) continue;
        t->Step(t->unscaled() ? unscaledDt : dt);
    }
    // Nested tweens leave the list too: they were registered when made, and now their sequence
    // owns and steps them.
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(),
                                  [](const TweenPtr& t) { return !t->IsActive() || t->nested(); }),
                   m_tweens.end());
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    // Called for every object and component that is destroyed: most have no tween at all.
    if (!target || target->Token()->tweens <= 0) return 0;
    int n = 0;
    // Completion callbacks may add tweens; those are not this target's to kill.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = m_tweens[i].get();
        if (t->IsActive() && t->HasTarget(target)) {
            TweenPtr keep = m_tweens[i];  // a callback may drop every other owner
            t->Kill(complete);
            ++n;
        }
    }
    return n;
}

int TweenManager::KillId(const std::string& id) {
    int n = 0;
    for (auto& t : m_tweens)
        if (t->IsActive() && t->Id() == id) {
            t->Kill();
            ++n;
        }
    return n;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (auto& t : m_tweens)
        if (t->IsActive() && !t->nested()) ++n;
    return n;
}

// ---- Concrete tweens --------------------------------------------------------------------------

namespace {

template <class V>
V LerpUnclamped(V a, V b, float t) {
    // t may exceed 1: OutBack's 1.088 between 0 and 10 gives 10.88.
    return a + (b - a) * t;
}
Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

template <class V>
class ValueTween : public Tween {
public:
    ValueTween(std::function<V()> g, std::function<void(V)> s, V end, float d)
        : Tween(d), m_get(std::move(g)), m_set(std::move(s)), m_end(end) {}

protected:
    // Read when the tween begins, not when it is made, so a tween later in a sequence starts from
    // where the earlier ones left the value.
    void Begin() override { m_start = m_get(); }
    void Apply(float p, float) override { m_set(LerpUnclamped(m_start, m_end, p)); }

private:
    std::function<V()> m_get;
    std::function<void(V)> m_set;
    V m_start{};
    V m_end;
};

class JumpTween : public Tween {
public:
    JumpTween(Transform& t, Vector3 end, float power, int jumps, float d)
        : Tween(d), m_t(t), m_end(end), m_power(power), m_jumps(std::max(1, jumps)) {}

protected:
    void Begin() override { m_start = m_t.position(); }
    void Apply(float p, float raw) override {
        Vector3 base = LerpUnclamped(m_start, m_end, p);
        // Travel follows the eased p but the hops follow raw, so each takes equal time. With 2
        // jumps, raw 0.25 gives f = 0.5 and a height of the full power; raw 0.5 gives f = 0, back
        // on the line.
        float f = raw * static_cast<float>(m_jumps);
        f -= std::floor(f);
        if (raw >= 1.f) f = 0;
        base.y += m_power * 4.f * f * (1.f - f);
        m_t.SetPosition(base);
    }

private:
    Transform& m_t;
    Vector3 m_start, m_end;
    float m_power;
    int m_jumps;
};

class PathTween : public Tween {
public:
    PathTween(Transform& t, std::vector<Vector3> wp, float d, PathType type)
        : Tween(d), m_t(t), m_waypoints(std::move(wp)), m_type(type) {}

protected:
    void Begin() override {
        m_points.clear();
        m_points.push_back(m_t.position());
        for (auto& w : m_waypoints) m_points.push_back(w);
    }
    void Apply(float p, float) override {
        if (m_points.size() < 2) return;
        if (m_type == PathType::CatmullRom) {
            m_t.SetPosition(CatmullRomPoint(m_points, p));
            return;
        }
        float total = 0;
        std::vector<float> lens;
        for (size_t i = 1; i < m_points.size(); ++i) {
            lens.push_back(Vector3::Distance(m_points[i - 1], m_points[i]));
            total += lens.back();
        }
        // Distance, not the number of points, sets the position, so segments of unequal length are
        // crossed at one speed. Lengths 1 and 3 at p = 0.5 give d = 2: the first segment uses up
        // 1, and the point lies a third of the way into the second.
        float d = std::clamp(p, 0.f, 1.f) * total;
        for (size_t i = 0; i < lens.size(); ++i) {
            // The last segment takes whatever rounding leaves over, so the position is set even
            // then.
            if (d <= lens[i] || i + 1 == lens.size()) {
                float f = lens[i] > 0 ? d / lens[i] : 1.f;
                m_t.SetPosition(Vector3::Lerp(m_points[i], m_points[i + 1], std::min(f, 1.f)));
                return;
            }
            d -= lens[i];
        }
    }

private:
    Transform& m_t;
    std::vector<Vector3> m_waypoints;
    std::vector<Vector3> m_points;
    PathType m_type;
};

// The manager's list shares ownership, so callers may drop the returned pointer. Without a target
// the tween runs until it ends or is killed.
TweenPtr Register(TweenPtr t, const Object* target) {
    if (target) t->SetTarget(target);
    Engine::Get().tweens().Add(t);
    return t;
}

// Gives the turn between -180 and 180 degrees: from 350 to 10, the difference of -340 becomes 20.
float ShortestDelta(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

}  // namespace

// Picks a segment by straight-line lengths, then blends the four points around it; the curve
// passes through every point. As chords stand in for curve lengths, speed is only roughly even.
Vector3 CatmullRomPoint(const std::vector<Vector3>& pts, float t) {
    if (pts.empty()) return {};
    if (pts.size() == 1) return pts[0];
    size_t segs = pts.size() - 1;
    std::vector<float> lens(segs);
    float total = 0;
    for (size_t i = 0; i < segs; ++i) total += lens[i] = Vector3::Distance(pts[i], pts[i + 1]);
    float d = std::clamp(t, 0.f, 1.f) * total;
    size_t i = 0;
    while (i + 1 < segs && d > lens[i]) d -= lens[i++];
    float u = lens[i] > 0 ? std::clamp(d / lens[i], 0.f, 1.f) : 1.f;
    // The first and last segments repeat the outer point in place of a missing neighbour.
    Vector3 p0 = i == 0 ? pts[0] : pts[i - 1];
    Vector3 p1 = pts[i];
    Vector3 p2 = pts[i + 1];
    Vector3 p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 +
            (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) *
           0.5f;
}

namespace Tweens {
// No target is set, so whoever owns what g and s capture must kill the tween, or give it a target,
// before that goes away.
TweenPtr To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return Register(std::make_shared<ValueTween<float>>(std::move(g), std::move(s), end, d),
                    nullptr);
}
TweenPtr To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
    return Register(std::make_shared<ValueTween<Vector3>>(std::move(g), std::move(s), end, d),
                    nullptr);
}
TweenPtr To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return Register(std::make_shared<ValueTween<Color>>(std::move(g), std::move(s), end, d),
                    nullptr);
}
std::shared_ptr<Sequence> MakeSequence() {
    auto s = std::make_shared<Sequence>();
    Engine::Get().tweens().Add(s);
    return s;
}
int Kill(const Object* target, bool complete) {
    return Engine::Get().tweens().KillTarget(target, complete);
}
int Kill(const std::string& id) {
    return Engine::Get().tweens().KillId(id);
}
}  // namespace Tweens

// The target is the scene object, so Tweens::Kill finds this tween by that and not by the
// transform.
TweenPtr MoveTo(Transform& t, Vector3 end, float d) {
    Transform* tp = &t;
    return Register(
        std::make_shared<ValueTween<Vector3>>([tp] { return tp->position(); },
                                              [tp](Vector3 v) { tp->SetPosition(v); }, end, d),
        t.sceneObject());
}

TweenPtr MoveLocalTo(Transform& t, Vector3 end, float d) {
    Transform* tp = &t;
    return Register(
        std::make_shared<ValueTween<Vector3>>([tp] { return tp->localPosition(); },
                                              [tp](Vector3 v) { tp->SetLocalPosition(v); }, end, d),
        t.sceneObject());
}

TweenPtr JumpTo(Transform& t, Vector3 end, float power, int jumps, float d) {
    return Register(std::make_shared<JumpTween>(t, end, power, jumps, d), t.sceneObject());
}

TweenPtr ScaleTo(Transform& t, Vector3 end, float d) {
    Transform* tp = &t;
    return Register(
        std::make_shared<ValueTween<Vector3>>([tp] { return tp->localScale(); },
                                              [tp](Vector3 v) { tp->SetLocalScale(v); }, end, d),
        t.sceneObject());
}

TweenPtr ScaleTo(Transform& t, float end, float d) {
    return ScaleTo(t, Vector3(end, end, end), d);
}

namespace {
TweenPtr RotateImpl(Transform& t, Vector3 endEuler, float d, RotateMode mode, bool local) {
    Transform* tp = &t;
    auto get = [tp, local] { return local ? tp->localEulerAngles() : tp->eulerAngles(); };
    auto set = [tp, local](Vector3 v) {
        if (local)
            tp->SetLocalEulerAngles(v);
        else
            tp->SetEulerAngles(v);
    };
    // The end is resolved against the start when the tween begins.
    struct RotateTween : Tween {
        std::function<Vector3()> get;
        std::function<void(Vector3)> set;
        Vector3 end, start, delta;
        RotateMode mode;
        RotateTween(float dur) : Tween(dur) {}
        void Begin() override {
            // Fast turns the short way on each axis. Otherwise the full difference is kept, so 0
            // to 720 makes two turns, where Fast would not move.
            start = get();
            if (mode == RotateMode::Fast)
                delta = {ShortestDelta(start.x, end.x), ShortestDelta(start.y, end.y),
                         ShortestDelta(start.z, end.z)};
            else
                delta = end - start;
        }
        void Apply(float p, float) override { set(start + delta * p); }
    };
    auto tw = std::make_shared<RotateTween>(d);
    tw->get = get;
    tw->set = set;
    tw->end = endEuler;
    tw->mode = mode;
    return Register(tw, t.sceneObject());
}
}  // namespace

TweenPtr RotateTo(Transform& t, Vector3 e, float d, RotateMode m) {
    return RotateImpl(t, e, d, m, false);
}
TweenPtr RotateLocalTo(Transform& t, Vector3 e, float d, RotateMode m) {
    return RotateImpl(t, e, d, m, true);
}

TweenPtr FollowPath(Transform& t, std::vector<Vector3> waypoints, float d, PathType type) {
    auto tw = std::make_shared<PathTween>(t, std::move(waypoints), d, type);
    // An even pace by default; a caller can still choose another ease on the returned tween.
    tw->WithEase(Ease::Linear);
    return Register(tw, t.sceneObject());
}

TweenPtr FadeTo(IColorTarget* target, float endAlpha, float d) {
    auto tw = std::make_shared<ValueTween<float>>([target] { return target->GetColor().a; },
                                                  [target](float a) {
                                                      // Reads the colour afresh and replaces only alpha,
                                                      // so changes made to red, green and blue during the
                                                      // fade survive.
                                                      Color c = target->GetColor();
                                                      c.a = a;
                                                      target->SetColor(c);
                                                  },
                                                  endAlpha, d);
    // If the colour target is not an Object the cast gives null; the tween then has no target to
    // watch, and the caller must keep the pointer valid.
    return Register(tw, dynamic_cast<const Object*>(target));
}

TweenPtr TintTo(IColorTarget* target, Color end, float d) {
    auto tw =
        std::make_shared<ValueTween<Color>>([target] { return target->GetColor(); },
                                            [target](Color c) { target->SetColor(c); }, end, d);
    return Register(tw, dynamic_cast<const Object*>(target));
}

}  // namespace cf
