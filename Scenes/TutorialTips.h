// The first map's tutorial: the tips of Content/tutorial.json as hidden texts across the top of
// the match screen, stepped through by the tutorial manager.
#pragma once

#include <string>
#include <vector>

namespace cf {
class Canvas;
}

namespace Scenes {

struct TutorialContent {
    std::vector<std::string> tips;
    std::vector<int> tipIndexList;
};

// Reads and checks the tips; false with one line naming the file and the key. The scene uses
// what was read last.
bool LoadTutorialContent(std::string* error);
const TutorialContent& Tutorial();
void BuildTutorial(cf::Canvas& canvas);

}  // namespace Scenes
