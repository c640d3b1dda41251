/*
 * Carries out changes to scene objects and computes their world transforms. Changes of name, tag,
 * active state and parent update the object tree and tell the engine, which keeps the lookups.
 * Transforms store local values and build the world matrix on demand, parents first; an edit takes
 * a new stamp and forgets the kept matrices below it. The world setters convert through the parent
 * and store local values again.
 */
#include "platform/SceneObject.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace cf {

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name) {
    return Engine::Get().CreateObject(name);
}

void SceneObject::SetName(const std::string& n) {
    if (n == m_name) return;
    // The engine gets both the old and the new name, so this comes before the assignment. The last
    // argument chooses between names (false) and tags (true).
    Engine::Get().Reindex(this, m_name, n, false);
    m_name = n;
}

void SceneObject::SetTag(const std::string& t) {
    if (t == m_tag) return;
    Engine::Get().Reindex(this, m_tag, t, true);
    m_tag = t;
}

void SceneObject::RefreshActiveInHierarchy() {
    // Reads the parent's stored state, so a parent must be updated before its children. With its
    // own flag on under an inactive parent, an object stays inactive.
    bool now = m_activeFlag && (!m_parent || m_parent->m_activeInTree);
    if (now == m_activeInTree) return;  // then every child is right already
    m_activeInTree = now;
    for (auto& c : m_components) c->ActiveOrEnabledChanged();
    for (auto* c : m_children) c->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool value) {
    if (m_activeFlag == value) return;
    // Taken before the refresh, because the engine is told the state the object had before the
    // change.
    bool was = activeInTree();
    m_activeFlag = value;
    RefreshActiveInHierarchy();
    Engine::Get().ActivationChanged(this, was);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    c->m_sceneObject = this;
    c->m_transform = &m_transform;
    Component* raw = c.get();
    if (m_components.empty()) m_components.reserve(4);  // most objects get a few at once
    m_components.push_back(std::move(c));
    // A kept lookup may say "none" for this very type, so it is dropped before the hooks below can
    // ask for the component.
    ForgetLookups();
    raw->ActiveOrEnabledChanged();
    Engine::Get().OnComponentAttached(raw);
}

void SceneObject::SendEvent(const std::string& eventName) {
    // Usually one component binds a given event: then nothing needs watching across the call.
    Component* only = nullptr;
    size_t handlers = 0;
    for (auto& c : m_components)
        if (c->HandlesEvent(eventName)) {
            only = c.get();
            ++handlers;
        }
    if (handlers == 0) return;
    if (handlers == 1) {
        only->InvokeEvent(eventName);
        return;
    }
    // With several handlers the list is gathered before the first one runs, since a handler may
    // add or destroy components. Entries that have become null are skipped, and components added
    // meanwhile do not get this event.
    Engine::BorrowedBuffers buffers(Engine::Get());
    auto& comps = buffers->components;
    for (auto& c : m_components)
        if (c->HandlesEvent(eventName)) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) c->InvokeEvent(eventName);
}

SceneObject* SceneObject::Find(const std::string& name) {
    return Engine::Get().FindFirst(name, false);
}

SceneObject* SceneObject::FindByTag(const std::string& tag) {
    return Engine::Get().FindFirst(tag, true);
}

std::vector<SceneObject*> SceneObject::FindSceneObjectsWithTag(const std::string& tag) {
    return Engine::Get().FindAll(tag, true);
}

void Destroy(SceneObject* obj, float delay) {
    Engine::Get().RequestDestroy(obj, delay);
}
void Destroy(Component* c) {
    Engine::Get().RequestDestroy(c);
}

void KeepAcrossScenes(SceneObject* obj) {
    if (!obj) return;
    // Only a root can be kept; the host keeps the whole hierarchy of the root.
    SceneObject* root = obj;
    while (root->parent()) root = root->parent();
    // Scene handles given to loaded scenes count up from 1, so -1 matches none of them.
    root->m_scene = -1;
}

// ---- Transform --------------------------------------------------------------------------------

void Transform::RefreshLinear() const {
    m_linearStale = false;
    float rz = m_localEuler.z * MathUtil::Deg2Rad;
    float cz = std::cos(rz), sz = std::sin(rz);
    // Only turns of 180° about y (mirror) are meaningful in 2D; anything near 180 counts.
    float ry = std::fmod(std::fabs(m_localEuler.y), 360.f);
    bool mirror = ry > 90.f && ry < 270.f;
    float mx = mirror ? -1.f : 1.f;
    Affine m;
    // M = Mirror * Rz * S
    m.a = mx * cz * m_localScale.x;
    m.b = sz * m_localScale.x;
    m.c = mx * -sz * m_localScale.y;
    m.d = cz * m_localScale.y;
    m.zsign = mx;
    m_linear = m;
}

Transform::Affine Transform::LocalMatrix() const {
    if (m_linearStale) RefreshLinear();
    Affine m = m_linear;
    // The position is filled in on each call, so moving an object does not make the linear part
    // stale.
    m.tx = m_localPosition.x;
    m.ty = m_localPosition.y;
    m.tz = m_localPosition.z;
    return m;
}

Transform::Affine Transform::Compose(const Affine& p, const Affine& l) {
    Affine r;
    // The result applies l first, then p. A local x of 3 under an unturned parent at x 10 with
    // scale 2 lands at 2 * 3 + 10 = 16.
    r.a = p.a * l.a + p.c * l.b;
    r.b = p.b * l.a + p.d * l.b;
    r.c = p.a * l.c + p.c * l.d;
    r.d = p.b * l.c + p.d * l.d;
    r.tx = p.a * l.tx + p.c * l.ty + p.tx;
    r.ty = p.b * l.tx + p.d * l.ty + p.ty;
    r.tz = p.zsign * l.tz + p.tz;
    r.zsign = p.zsign * l.zsign;
    return r;
}

Transform::Affine Transform::Inverse(const Affine& m) {
    float det = m.a * m.d - m.b * m.c;
    Affine r;
    // A scale of 0 on x or y makes the determinant 0; the small value keeps the division defined,
    // though the entries may become very large.
    if (std::fabs(det) < 1e-12f) det = 1e-12f;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    r.zsign = m.zsign;
    // zsign is 1 or -1 and so its own inverse, which leaves only the offset to turn round.
    r.tz = -m.zsign * m.tz;
    return r;
}

void Transform::RefreshWorld() const {
    // Parents come first because ForgetWorld stops at a child that keeps nothing; a kept matrix
    // below a forgotten one would be missed by later edits. The position below also reads the
    // parent's kept matrix.
    if (const SceneObject* p = m_owner->m_parent; p && !p->m_transform.m_worldKnown)
        p->m_transform.RefreshWorld();
    // Composed from the local matrices up the chain, in the same order as with nothing kept
    // (not from the parent's kept product, which rounds differently): the kept result is the
    // one a fresh composition gives, to the bit.
    Affine m = LocalMatrix();
    Vector3 s = m_localScale;
    for (SceneObject* p = m_owner->m_parent; p; p = p->m_parent) {
        m = Compose(p->m_transform.LocalMatrix(), m);
        Vector3 ps = p->m_transform.m_localScale;
        // A plain product per axis that ignores turns: x scale 2 under a parent with 3 gives 6,
        // even if the parent is turned by 90 degrees.
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    m_world = m;
    m_lossyScale = s;
    // The parent's matrix applied to the local position, as reading the position always did.
    const SceneObject* parent = m_owner->m_parent;
    m_position = parent ? parent->m_transform.m_world.Apply(m_localPosition) : m_localPosition;
    m_worldKnown = true;
}

void Transform::ForgetWorld() const {
    m_worldKnown = false;
    // A child that keeps nothing has no descendant that keeps anything.
    for (const SceneObject* c : m_owner->m_children)
        if (c->m_transform.m_worldKnown) c->m_transform.ForgetWorld();
}

const Transform::Affine& Transform::WorldMatrix() const {
    if (!m_worldKnown) RefreshWorld();
    return m_world;
}

Vector3 Transform::position() const {
    if (m_worldKnown) return m_position;
    if (!m_owner->m_parent) return m_localPosition;
    RefreshWorld();
    return m_position;
}

void Transform::SetPosition(Vector3 p) {
    if (!m_owner->m_parent) {
        m_localPosition = p;
        Edited();
        return;
    }
    m_localPosition = Inverse(m_owner->m_parent->m_transform.WorldMatrix()).Apply(p);
    Edited();
}

bool Transform::IsMirrored() const {
    return WorldMatrix().zsign < 0;
}

Vector3 Transform::eulerAngles() const {
    Affine m = WorldMatrix();
    bool mirror = m.zsign < 0;
    // Undo the mirror to read the turn.
    float a = mirror ? -m.a : m.a;
    float b = m.b;
    float z = std::atan2(b, a) * MathUtil::Rad2Deg;
    // atan2 gives -180 to 180, so -90 becomes 270. Values that are a rounding error short of 360
    // are then read as 0.
    if (z < 0) z += 360.f;
    if (z >= 359.9995f) z = 0;
    return {0, mirror ? 180.f : 0.f, z};
}

void Transform::SetEulerAngles(Vector3 e) {
    if (!m_owner->m_parent) {
        SetLocalEulerAngles(e);
        return;
    }
    Vector3 pe = m_owner->m_parent->m_transform.eulerAngles();
    bool parentMirror = pe.y > 90.f && pe.y < 270.f;
    float ry = std::fmod(std::fabs(e.y), 360.f);
    bool wantMirror = ry > 90.f && ry < 270.f;
    // Two mirrors cancel out, so under a mirrored parent a mirrored result needs an unmirrored
    // child.
    bool localMirror = wantMirror != parentMirror;
    float localY = localMirror ? 180.f : 0.f;
    // World = M^p Rz(pz) M^l Rz(lz): a mirrored child reads its parent's turn the other way.
    float localZ = localMirror ? e.z + pe.z : e.z - pe.z;
    SetLocalEulerAngles({e.x, localY, localZ});
}

Vector3 Transform::lossyScale() const {
    if (!m_worldKnown) RefreshWorld();
    return m_lossyScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return WorldMatrix().Apply(local);
}
void Transform::TransformPoints(const Vector3* local, Vector3* world, int n) const {
    const Affine m = WorldMatrix();
    // Each point is read in full before it is written, so both pointers may name the same array.
    for (int i = 0; i < n; ++i) world[i] = m.Apply(local[i]);
}

bool Transform::EditedSince(uint64_t stamp) const {
    // An edit stamps only the transform it was made on, so a moved parent shows up only by walking
    // the chain. The comparison is strict: a reader that saved LatestEdit() sees false until
    // something in the chain changes.
    for (const SceneObject* g = m_owner; g; g = g->m_parent)
        if (g->m_transform.m_edited > stamp) return true;
    return false;
}
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return Inverse(WorldMatrix()).Apply(world);
}

Transform* Transform::parent() const {
    return m_owner->m_parent ? &m_owner->m_parent->m_transform : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* self = m_owner;
    SceneObject* np = parent ? parent->m_owner : nullptr;
    if (np == self->m_parent) return;
    // Starting at np itself also catches an object made its own parent. A loop would keep the
    // walks up the chain from ending.
    for (SceneObject* g = np; g; g = g->m_parent)
        if (g == self) return;  // refuse cycles
    bool wasActive = self->activeInTree();
    // The world position and turn must be read while the old parent is still in place.
    Vector3 wp = position();
    Vector3 we = eulerAngles();
    if (SceneObject* op = self->m_parent) {
        // A child is listed once. Pools take back their oldest copies first, found near the front.
        auto& ch = op->m_children;
        if (auto it = std::find(ch.begin(), ch.end(), self); it != ch.end()) ch.erase(it);
    }
    self->m_parent = np;
    // The kept world matrix came from the old parent, so it must go even when the local values
    // stay as they are.
    Edited();
    self->RefreshActiveInHierarchy();
    if (np) {
        np->m_children.push_back(self);
        self->m_scene = np->m_scene;
    } else {
        // A detached object belongs to the scene it is now placed in.
        self->m_scene = Engine::Get().activeSceneHandle();
    }
    // The lambda takes itself as a parameter in order to recurse. The whole subtree follows the
    // object's scene, including -1 when the new parent is a kept root.
    auto setScene = [self](auto& again, SceneObject* g) -> void {
        for (auto* c : g->m_children) {
            c->m_scene = self->m_scene;
            again(again, c);
        }
    };
    setScene(setScene, self);
    // Only position and turn are restored. The local scale stays, so an object of scale 1 put
    // under a parent of scale 2 reads a lossyScale of 2.
    if (worldPositionStays) {
        SetPosition(wp);
        SetEulerAngles(we);
    }
    Engine::Get().ActivationChanged(self, wasActive);
}

int Transform::childCount() const {
    return static_cast<int>(m_owner->m_children.size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = m_owner->m_children;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<size_t>(index)]->m_transform;
}

Transform* Transform::Find(const std::string& childName) const {
    // With equal names the child listed first wins.
    for (auto* c : m_owner->m_children)
        if (c->m_name == childName) return &c->m_transform;
    return nullptr;
}

}  // namespace cf
