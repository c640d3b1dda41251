/*
 * Reads the tutorial's texts and lays them out on the match screen. LoadTutorialContent checks the
 * file into a local copy and hands it to the shared g_tutorial; BuildTutorial later turns that
 * into one text per tip and gives the manager both the texts and the step list. Loading has to
 * come first, since building from the empty default yields a manager with no tips.
 */
#include "Scenes/TutorialTips.h"

#include "Manager/TutorialManager.h"
#include "platform/ContentReader.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISkin.h"

using namespace cf;

namespace Scenes {

namespace {
// Written only by a successful load and otherwise just read, so a failed load leaves the earlier
// content in place.
TutorialContent g_tutorial;

// A step group has at most two tips: one line each, under the resource bar.
constexpr float kFirstLine = -150.f;
// The y axis points up here: the second line of a step sits at -150 - 64 = -214.
constexpr float kLineGap = 64.f;
}  // namespace

bool LoadTutorialContent(std::string* error) {
    TutorialContent read;
    bool ok = ContentReader::InContent("tutorial.json")
                  .Read(
                      [&](const nlohmann::json& j) {
                          content::RejectUnknownKeys(j, {"tips", "tipIndexList"}, "");
                          const auto& tips = content::Require(j, "tips", "tips");
                          if (!tips.is_array() || tips.empty())
                              content::Fail("tips", "must be a list of texts");
                          for (size_t i = 0; i < tips.size(); ++i)
                              read.tips.push_back(
                                  content::ReadText(tips[i], "tips[" + std::to_string(i) + "]"));
                          const auto& steps = content::Require(j, "tipIndexList", "tipIndexList");
                          if (!steps.is_array() || steps.empty())
                              content::Fail("tipIndexList", "must be a list of whole numbers");
                          // Entries are running totals of tips, not tip numbers. Starting from 0
                          // makes the lowest first entry 1. With five tips, 2, 3, 5 fits the
                          // ranges asked for, while 2, 2 does not, because the second entry must
                          // be at least 3.
                          int last = 0;
                          for (size_t i = 0; i < steps.size(); ++i) {
                              const std::string at = "tipIndexList[" + std::to_string(i) + "]";
                              // Ascending, each step showing at least one tip of the list.
                              int n = content::ReadInt(steps[i], at, last + 1,
                                                       static_cast<int>(read.tips.size()));
                              read.tipIndexList.push_back(n);
                              last = n;
                          }
                      },
                      error);
    if (ok) g_tutorial = std::move(read);
    return ok;
}

const TutorialContent& Tutorial() {
    return g_tutorial;
}

void BuildTutorial(Canvas& canvas) {
    WiringScope wiring;
    LayoutRect* root = canvas.rectTransform();
    LayoutRect* form = LayoutRect::Create("TutorialTips", root);
    form->Stretch();
    auto* manager = form->sceneObject()->AddComponent<TutorialManager>();
    manager->tipIndexList = g_tutorial.tipIndexList;
    int previous = 0;
    size_t step = 0;
    for (size_t i = 0; i < g_tutorial.tips.size(); ++i) {
        // Each entry is the index just past its step's last tip, so reaching it moves on to the
        // next step and puts the line count back to zero. With entries 2 and 3, tips 0 and 1 stand
        // at -150 and -214, and tip 2 is back at -150. Steps may share a place because the texts
        // start hidden.
        while (step < g_tutorial.tipIndexList.size() &&
               static_cast<int>(i) >= g_tutorial.tipIndexList[step])
            previous = g_tutorial.tipIndexList[step++];
        const float y = kFirstLine - kLineGap * static_cast<float>(static_cast<int>(i) - previous);
        Text* t = Text::Create(form, "Tip" + std::to_string(i), g_tutorial.tips[i], 36,
                               UISkin::LightText);
        t->rectTransform()->Place({0.5f, 1.f}, {0, y}, {1500.f, 60.f});
        t->shadow = true;
        t->wrap = false;
        t->sceneObject()->SetActive(false);
        // Added in file order, so positions in tipList agree with the numbers in tipIndexList.
        manager->tipList.emplace_back(t);
    }
}

}  // namespace Scenes
