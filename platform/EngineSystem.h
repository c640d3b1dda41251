// A service the frame loop drives at fixed points (physics, animation, drawing, input backends).
// Systems are owned by the engine and live until it is reset.
#pragma once

namespace cf {

class SceneObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Feed pending platform events into Input (first thing in a frame).
    virtual void PollInput() {}
    // The frame's input is applied and nothing else has run yet: the UI routes pointer events
    // here, so game steps of the same frame already see what the UI took.
    virtual void InputReady() {}
    // One fixed step of `dt` seconds of game time.
    virtual void FixedStep(float dt) { (void)dt; }
    // Advance animation by the frame's game-time step; clip events are raised here.
    virtual void Animate(float dt) { (void)dt; }
    // Draw the frame; runs after the last step of a drawn frame, or alone when no step was due.
    virtual void Draw() {}
    // The step's game code has run (and its frame is drawn, when it is drawn): time-driven
    // output such as the sound mixer catches up with the step.
    virtual void AfterStep() {}
    // Called just before an object's memory is released, so caches can drop it.
    virtual void OnObjectDestroyed(SceneObject* obj) { (void)obj; }
};

}  // namespace cf
