#include "Unit/StructureUnit.h"

#include <algorithm>

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/TilemapManager.h"
#include "Unit/CastleUnit.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/SiteWorker.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"

using namespace cf;

Animator* StructureUnit::anim() const {
    return sceneObject()->FindInChildren<Animator>(true);
}

void StructureUnit::Start() {
    Unit::Start();
    CheckTimer = Time::time();
    // A building that stands from the start has its unit up at once.
    if (IsCompleted && !IsDead && TowerUnit) TowerUnit->SetActive(true);
}

void StructureUnit::OnDestroy() {
    Tweens::Kill(sceneObject());
}

// ---- Construction -----------------------------------------------------------------------------

void StructureUnit::UpdateBehaviour() {
    if (Time::time() - CheckTimer <= CheckFrequency) return;
    CheckTimer = Time::time();
    RaiseProgress();
}

void StructureUnit::RaiseProgress() {
    if (IsUnderConstruction() && HasAssignedWorker())
        ProcessValue += 0.01f * static_cast<float>(WorkerCount());
    if (ProcessValue >= 1.f) CompleteConstruction();
}

void StructureUnit::CompleteConstruction() {
    // A finished building stays at 1 or more; only the site it was completes, and a ruin never
    // gets its finished picture back.
    if (IsDead || !IsUnderConstruction()) return;
    FreeWorkers(true);
    if (tag() == "BlueUnit") AudioManager::Get()->PlaySFX(kCompletedSound);
    RemoveWorker();
    if (SpriteRenderer* r = sr()) {
        const BuildingActionSOPtr& action = m_BuildingProcess->BuildingAction();
        if (action && action->CompletionSprite()) r->sprite = action->CompletionSprite();
    }
    if (BuildingEffect) BuildingEffect->Stop();
    IsCompleted = true;
    m_BuildingProcess.reset();
    if (TowerUnit) TowerUnit->SetActive(true);
    if (Animator* a = anim()) a->SetEnabled(true);
}

void StructureUnit::FreeWorkers(bool clearTarget) {
    // Copied: a worker leaving may unregister itself.
    std::vector<Ref<HumanoidUnit>> workers = RegisterdWorkers;
    for (const Ref<HumanoidUnit>& w : workers) {
        if (!w) continue;
        if (auto* worker = dynamic_cast<SiteWorker*>(w.get())) {
            worker->LeaveSite(clearTarget);
        } else if (clearTarget) {
            w->Target = nullptr;
        }
    }
}

void StructureUnit::AssignBuildingProcess(BuildingProcessPtr process) {
    m_BuildingProcess = std::move(process);
}

bool StructureUnit::IsRegistered(const HumanoidUnit* worker) const {
    return std::any_of(RegisterdWorkers.begin(), RegisterdWorkers.end(),
                       [&](const Ref<HumanoidUnit>& w) { return w.get() == worker; });
}

void StructureUnit::AssignWorker(HumanoidUnit* worker) {
    if (!worker) return;
    if (!HasAssignedWorker() && BuildingEffect) BuildingEffect->Play();
    if (IsRegistered(worker)) return;
    RegisterdWorkers.emplace_back(worker);
}

void StructureUnit::UnassignWorker(HumanoidUnit* worker) {
    auto it = std::find_if(RegisterdWorkers.begin(), RegisterdWorkers.end(),
                           [&](const Ref<HumanoidUnit>& w) { return w.raw() == worker; });
    if (it == RegisterdWorkers.end()) return;
    RegisterdWorkers.erase(it);
    if (!HasAssignedWorker() && BuildingEffect) BuildingEffect->Stop();
}

void StructureUnit::RemoveWorker() {
    RegisterdWorkers.clear();
}

int StructureUnit::FindCastleCount() const {
    const GameManager* gm = GameManager::Get();
    int count = 0;
    for (const Ref<Unit>& u : gm->RegisteredUnits) {
        auto* castle = dynamic_cast<const CastleUnit*>(u.get());
        if (castle && !castle->IsDead && castle->IsCompleted && castle->tag() == "BlueUnit")
            ++count;
    }
    return count;
}

// ---- The bounce -------------------------------------------------------------------------------

void StructureUnit::BounceEffect() {
    // A ruin does not bounce: a delivery that arrives late must not stop its fade.
    if (IsDead) return;
    Transform& t = transform();
    Tweens::Kill(sceneObject());
    // A bounce that cut another short starts from the squashed state; the resting state is the
    // one taken before the first of them.
    if (!m_Bouncing) {
        m_RestingScale = t.localScale();
        m_RestingPosition = t.position();
    }
    m_Bouncing = true;
    const Vector3 s = m_RestingScale;
    const Vector3 p = m_RestingPosition;
    SpriteRenderer* r = sr();
    const float h = r ? r->bounds().size().y : 0.f;
    Ref<StructureUnit> self(this);
    Tweens::To([] { return 1.f; },
               [self, s, p, h](float f) {
                   if (!self) return;
                   Transform& tr = self->transform();
                   tr.SetLocalScale({s.x, s.y * f, s.z});
                   tr.SetPosition({p.x, p.y - 0.5f * h * (1.f - f), p.z});
               },
               kBounceDepth, kBounceHalf)
        ->WithEase(Ease::OutQuad)
        ->WithLoops(2, LoopType::Yoyo)
        ->SetTarget(sceneObject())
        ->WhenDone([self, s, p] {
            if (!self) return;
            self->transform().SetLocalScale(s);
            self->transform().SetPosition(p);
            self->m_Bouncing = false;
        });
}

// ---- Death ------------------------------------------------------------------------------------

void StructureUnit::Death() {
    // A ruin is dead already: a second blow or blast must not raise the match-end check again.
    if (IsDead) return;
    // A bounce cut short by the death would leave the ruin squashed.
    if (m_Bouncing) {
        Tweens::Kill(sceneObject());
        transform().SetLocalScale(m_RestingScale);
        transform().SetPosition(m_RestingPosition);
        m_Bouncing = false;
    }
    Unit::Death();
    if (Animator* a = anim()) a->SetEnabled(false);
    if (SpriteRenderer* r = sr(); r && DeathIcon) r->sprite = DeathIcon;
    if (DeathEffect) DeathEffect->Play();
    if (BuildingEffect) BuildingEffect->Stop();
    if (TowerUnit) Destroy(TowerUnit.get());
    FreeWorkers(false);
    RemoveWorker();
    EventCenter::Instance().EventTrigger("CheckGameEnded");
    StartAfterDeath();
}

namespace {
Routine AfterDeath(Ref<StructureUnit> self) {
    AudioManager::Get()->PlaySFX(StructureUnit::kRuinSound);
    co_await WaitSeconds(StructureUnit::kRuinStand);
    if (!self) co_return;
    if (Collider* c = self->GetComponent<Collider>()) Destroy(c);
    co_await NextPhysicsStep();
    if (!self) co_return;
    if (TilemapManager* tm = TilemapManager::Get()) tm->UpdateNodesOverMap();
    SpriteRenderer* r = self->sr();
    if (!r) {
        Destroy(self->sceneObject());
        co_return;
    }
    Ref<SceneObject> obj(self->sceneObject());
    // Bound to the picture, not to the building's holder, whose tweens a bounce would stop.
    FadeTo(r, 0.f, StructureUnit::kRuinFade)->SetTarget(r->sceneObject())->WhenDone([obj] {
        if (obj) Destroy(obj.get());
    });
}
}  // namespace

void StructureUnit::StartAfterDeath() {
    StartRoutine(AfterDeath(Ref<StructureUnit>(this)));
}
