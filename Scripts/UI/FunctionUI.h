// The function bar beside the map: pause, arm rectangle selection, cancel the selection, select
// the whole army, send the idle workers to a site, and centre the camera on the castle. The
// hint shows while rectangle selection is armed; the match controller's onSelectionFinished
// hides it again.
//
// Every public operation is a button's; each walks the registry once.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

class GameManager;
class Unit;
namespace cf {
class Image;
}

class FunctionUI : public cf::Component {
public:
    cf::Ref<cf::Image> tip;
    cf::Ref<GameManager> manager;

    void PauseGame();
    void MultiplySelection();
    void CancleSelection();
    // Selects every living humanoid of the commander but workers and units on towers, each once.
    void AllSelection();
    // Every idle worker of the commander goes to the first unfinished building registered.
    void CommandWorker();
    // The camera goes to the commander's first living castle, keeping its z; none: it stays.
    void BackToHome();

    // It exists, lives and carries the commander's tag.
    static bool IsOwnLivingUnit(const Unit* unit);

protected:
    void Start() override;

private:
    void HideTip();
};
