/*
 * Builds cached sprite recipes and animates clones of them, each of which destroys itself when its
 * tween sequence ends. The path with a worker lasts 1 s of jump plus 0.5 s of flight, and
 * SheepUnit::WorkerCollectMeat waits the same 1.5 s before handing over the load, so change them
 * together.
 */
#include "Unit/ResourcePieces.h"

#include <map>

#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"

using namespace cf;

RecipePtr ResourcePieces::Template(const std::string& frame) {
    static std::map<std::string, RecipePtr> made;
    // A reference into the map, so filling p below also stores the recipe for later calls.
    RecipePtr& p = made[frame];
    if (!p)
        p = std::make_shared<Recipe>(frame, [frame](SceneObject& g) {
            auto* r = g.AddComponent<SpriteRenderer>();
            r->sprite = Resources::LoadSprite("effects/" + frame);
            r->sortingLayerName = "Effects";
        });
    return p;
}

void ResourcePieces::Spawn(const RecipePtr& piece, int count, Vector3 from, bool toWorker,
                           Vector3 workerAt) {
    if (!piece) return;
    RandomStream& rng = Random::Cosmetic();
    for (int i = 0; i < count; ++i) {
        SceneObject* obj = piece->Clone(from);
        if (!obj) continue;
        Vector3 landing(from.x + rng.Range(-1.5f, 1.5f), from.y + rng.Range(0.1f, 0.2f), from.z);
        auto sequence = Tweens::MakeSequence();
        sequence->Append(JumpTo(obj->transform(), landing, 1.f, 1, 1.f)->WithEase(Ease::OutBack));
        if (toWorker) {
            sequence->Append(MoveTo(obj->transform(), workerAt, 0.5f)->WithEase(Ease::Linear));
        } else if (auto* r = obj->GetComponent<SpriteRenderer>()) {
            sequence->Append(FadeTo(r, 0.f, 1.f)->WithEase(Ease::Linear));
        }
        sequence->SetTarget(obj);
        Ref<SceneObject> self(obj);
        sequence->WhenDone([self] {
            // The piece may already be gone by then, hence the Ref.
            if (self) Destroy(self.get());
        });
    }
}
