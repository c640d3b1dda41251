// A state machine with its clips, read as the warrior's for the red side ("{side}" filled in).
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/AnimationGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteContent("animations/warrior.json", data, size);
    cf::AnimationGraph::ClearCache();
    std::string error;
    auto graph = cf::AnimationGraph::Load("warrior", "red", &error);
    fuzz::CheckAnswer(graph != nullptr, error, "Content/animations/warrior.json");
    return 0;
}
