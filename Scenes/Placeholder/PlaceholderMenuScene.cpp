#include "Scenes/Placeholder/PlaceholderMenuScene.h"

#include "Scenes/Placeholder/TitleBanner.h"
#include "platform/Camera.h"
#include "platform/SceneObject.h"

void BuildPlaceholderMenuScene() {
    auto* camObj = cf::SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<cf::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {0.12f, 0.2f, 0.28f, 1};
    auto* banner = cf::SceneObject::Create("Title")->AddComponent<TitleBanner>();
    banner->title = "城堡前线";
    banner->hint = "主菜单制作中";
}
