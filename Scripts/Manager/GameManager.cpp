#include "Manager/GameManager.h"

#include <algorithm>
#include <string>

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/GameObjectPool.h"
#include "Manager/SettingsManager.h"
#if __has_include("Manager/TilemapManager.h")
#include "Manager/TilemapManager.h"
#define CF_HAS_TILEMAP 1
#endif
#include "Object/CameraBounds.h"
#include "Object/CameraController.h"
#include "Unit/ResourceType.h"
#include "Unit/Unit.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"
#if __has_include("platform/ui/Text.h")
#include "platform/ui/Text.h"
#define CF_HAS_UITEXT 1
#endif

using namespace cf;

namespace {
// The order-ray template and every ray made from it share these settings.
void SetUpRayLine(LineRenderer& line) {
    line.material = Material::FromShader("Sprites/Default");
    line.sortingOrder = 50;
    line.startWidth = 0.07f;
    line.endWidth = 0.07f;
}
}  // namespace

// PlacementProcess is completed by building placement; until then the controller only holds it.
class PlacementProcess {
public:
    virtual ~PlacementProcess() = default;
    virtual void Update() {}
};

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Start() {
#ifdef CF_HAS_TILEMAP
    m_TilemapManager = TilemapManager::Get();
#endif
    m_CameraController =
        std::make_unique<CameraController>(PanSpeed, ZoomSpeed, MinZoom, MaxZoom, CameraBounds);
    InitializeGame();
    Time::SetTimeScale(1.f);  // a previous match may have been left paused
    lastUpdateTimer = Time::time();
}

void GameManager::InitializeGame() {
    SettingsManager* settings = SettingsManager::Get();
    GameObjectPool* pool = GameObjectPool::Get();

    WoodAmount = settings->woodAmount();
    GoldAmount = settings->goldAmount();
    MeatAmount = settings->meatAmount();
    onResourcesChanged.Invoke();

    // The first map is laid out with every side already standing on it.
    if (SceneManager::GetActiveScene().buildIndex != 2) settings->AssignOriginalPositions();

    InitializeRay();

    auto& events = EventCenter::Instance();
    events.AddEventListener<int>("WoodProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateWoodProduction));
    events.AddEventListener<int>("MeatProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateMeatProduction));
    events.AddEventListener<int>("GoldProduction",
                                 Action<int>::Bind(this, &GameManager::UpdateGoldProduction));
    events.AddEventListener("CheckGameEnded",
                            Action<>::Bind(this, &GameManager::CheckGameFinishedCondition));

    auto reg = [pool](const PrefabPtr& prefab, int copies) {
        if (prefab) pool->RegisterPool(prefab->name(), prefab, copies);
    };
    reg(damageFont, 80);
    reg(arrow, 60);
    reg(firecraker, 40);
    reg(WoodCollection, 40);
    reg(MeatCollection, 40);
    reg(GoldCollection, 40);
    reg(CrystalCollection, 20);
    reg(bigArrow, 60);
    reg(healEffect, 30);
    reg(magicExplosion, 25);
}

void GameManager::InitializeRay() {
    GameObject* templateObj = GameObject::Create("ActoinRay");
    SetUpRayLine(*templateObj->AddComponent<LineRenderer>());
    // The pool outlives this scene, so it keeps a recipe of the same line rather than the scene
    // object: a later match can still grow the pool after this template is gone.
    auto recipe = std::make_shared<Prefab>(
        "ActoinRay", [](GameObject& g) { SetUpRayLine(*g.AddComponent<LineRenderer>()); });
    GameObjectPool::Get()->RegisterPool("ActionRay", recipe, 30);
}

void GameManager::Update() {
    if (m_PlacementProcess) {
        m_PlacementProcess->Update();
        return;
    }
    if (IsDrawing) {
        DrawRectangle();
        return;
    }
    if (!ZarnUtils::IsPointerOverUIElement() && m_CameraController) m_CameraController->Update();
    HandleClick();
    UpdateMovementRay();
    if (Time::time() - lastUpdateTimer >= 1.0f) {
        lastUpdateTimer = Time::time();
        UpdateGoldProduction(0);
        UpdateMeatProduction(0);
        UpdateWoodProduction(0);
    }
}

// ---- Registry and queries ---------------------------------------------------------------------

void GameManager::RegisterUnit(Unit* unit) { RegisteredUnits.emplace_back(unit); }

void GameManager::RemoveUnit(Unit* unit) {
    Ref<Unit> r(unit);
    auto it = std::find(RegisteredUnits.begin(), RegisteredUnits.end(), r);
    if (it != RegisteredUnits.end()) RegisteredUnits.erase(it);
}

bool GameManager::IsEnemy(const Unit* unit) const {
    if (!unit) return false;
    const std::string& t = unit->tag();
    return t == "RedUnit" || t == "YellowUnit" || t == "PurpleUnit";
}

bool GameManager::HasSelectUnits() const {
    return static_cast<bool>(ActiveUnit) || !SelectedUnits.empty();
}

Vector3 GameManager::GetWorldPosition() const {
    Camera* cam = Camera::main();
    if (!cam) return {};
    Vector3 p = cam->ScreenToWorldPoint(Input::mousePosition());
    p.z = 0;
    return p;
}

void GameManager::PauseGame() {
    Time::SetTimeScale(0.f);
    if (OptionsUI) OptionsUI->SetActive(true);
}

void GameManager::SwitchBGM() {
    AudioManager* audio = AudioManager::Get();
    audio->StopPlayBGM(1);
    audio->PlayBGM(0);
}

// ---- Selection and commands -------------------------------------------------------------------

void GameManager::HandleClick() {}
void GameManager::UpdateMovementRay() {}
void GameManager::DrawRectangle() {}

void GameManager::ResetSelectedUnits() {
    for (auto& u : SelectedUnits)
        if (u && !u->IsDead) u->UnselectedUnit();
    SelectedUnits.clear();
    if (ActiveUnit) {
        ActiveUnit->UnselectedUnit();
        ActiveUnit.reset();
    }
    ClearActionBarUI();
}

void GameManager::ClearActionBarUI() {}

// ---- Resources and production statistics ------------------------------------------------------

void GameManager::CollectResource(int type, int amount, Vector3 start) {
    AudioManager::Get()->PlaySFX(31);
    std::string text = "+ " + std::to_string(amount);
    PrefabPtr popupTemplate;
    switch (static_cast<ResourceType>(type)) {
        case ResourceType::wood:
            popupTemplate = WoodCollection;
            WoodAmount += amount;
            break;
        case ResourceType::meat:
            popupTemplate = MeatCollection;
            MeatAmount += amount;
            break;
        case ResourceType::gold:
            popupTemplate = GoldCollection;
            GoldAmount += amount;
            break;
        case ResourceType::crystal:
            popupTemplate = CrystalCollection;
            CrystalAmount += amount;
            break;
        default: return;
    }
    GameObject* popup =
        popupTemplate ? GameObjectPool::Get()->GetFromPool(popupTemplate->name()) : nullptr;
    if (popup) {
        popup->transform().SetPosition(start);
        popup->transform().SetEulerAngles({});
        if (auto* label = popup->GetComponentInChildren<WorldText>()) label->text = text;
        Ref<GameObject> ref(popup);
        Ref<GameManager> self(this);
        DOMove(popup->transform(), start + Vector3(0, 2, 0), 1.f)
            ->SetEase(Ease::Linear)
            ->OnComplete([self, ref] {
                if (self && ref) self->OnPopUpImage(ref.get());
            });
    }
    onResourcesChanged.Invoke();
}

void GameManager::CollectWood(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::wood), count, start);
}
void GameManager::CollectMeat(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::meat), count, start);
}
void GameManager::CollectGold(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::gold), count, start);
}
void GameManager::CollectCrystal(int count, Vector3 start) {
    CollectResource(static_cast<int>(ResourceType::crystal), count, start);
}

void GameManager::OnPopUpImage(GameObject* image) {
    GameObjectPool::Get()->ReturnToPool(GameObjectPool::KeyOf(image), image);
}

void GameManager::UpdateProduction(std::deque<std::pair<float, int>>& history, Text* label,
                                   const char* prefix, int amount) {
    float now = Time::time();
    history.emplace_back(now, amount);
    while (!history.empty() && now - history.front().first > timeWindow) history.pop_front();
    int sum = 0;
    for (auto& [t, a] : history) sum += a;
#ifdef CF_HAS_UITEXT
    if (label) label->text = std::string(prefix) + std::to_string(sum) + "/分钟";
#else
    (void)label;
    (void)prefix;
#endif
}

void GameManager::UpdateWoodProduction(int amount) {
    UpdateProduction(producedWoodHistroy, WoodProduction.get(), "木材产量:", amount);
}
void GameManager::UpdateMeatProduction(int amount) {
    UpdateProduction(producedMeatHistroy, MeatProduction.get(), "兽肉产量:", amount);
}
void GameManager::UpdateGoldProduction(int amount) {
    UpdateProduction(producedGoldHistroy, GoldProduction.get(), "金矿产量:", amount);
}

// ---- Match end --------------------------------------------------------------------------------

void GameManager::CheckGameFinishedCondition() {}

Routine GameManager::GameOver() {
    ClearGameData();
    co_await WaitForSeconds(2.f);
    SceneManager::LoadScene("选择关卡");
}

void GameManager::ClearGameData() { EventCenter::Instance().Clear(); }
