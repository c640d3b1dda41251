// The click marker: its scale over its age, its end, and its template from content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Object/Pointer.h"
#include "platform/Animator.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;

// Drives the marker through engine frames instead of calling it directly. Each frame adds 0.02 to
// its Timer, the scale follows the curve at that age, and the object is destroyed once the Timer
// has passed ExistWindow.
class PointerTest : public EngineTest {};

TEST_F(PointerTest, ScalesItsStartingScaleAlongTheCurveAndEndsAfterItsWindow) {
    SceneObject* g = SceneObject::Create("Marker");
    // Three axes that are not all equal, so a marker that set its scale to the bare curve value
    // would fail.
    g->transform().SetLocalScale({2.f, 3.f, 1.f});
    auto* marker = g->AddComponent<Pointer>();
    // Lies between two frame times, 0.10 and 0.12, so rounding in the summed Timer cannot shift
    // the frame on which the marker ends.
    marker->ExistWindow = 0.11f;
    marker->ScaleCurve = AnimationCurve{{0.f, 0.f}, {0.08f, 1.f}};
    Ref<SceneObject> ref(g);

    Frames(1);  // Timer 0.02: a quarter of the way up the curve
    // 0.02 / 0.08 = 0.25, and 2 * 0.25 = 0.5. The z axis shrinks along with the others.
    EXPECT_NEAR(g->transform().localScale().x, 0.5f, 1e-4f);
    EXPECT_NEAR(g->transform().localScale().y, 0.75f, 1e-4f);
    EXPECT_NEAR(g->transform().localScale().z, 0.25f, 1e-4f);
    Frames(3);  // 0.08: the curve's end value
    // Back at the full 2: the factor applies to the scale the marker started with. Multiplying the
    // current scale each frame would leave it far smaller.
    EXPECT_NEAR(g->transform().localScale().x, 2.f, 1e-4f);
    EXPECT_NEAR(marker->Timer, 0.08f, 1e-5f);

    Frames(1);  // 0.10: within its window
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->IsPendingDestroy());
    Frames(1);  // 0.12
    EXPECT_FALSE(ref);
}

TEST_F(PointerTest, TheContentTemplateMakesAnAnimatedShrinkingMarker) {
    std::string error;
    RecipePtr prefab = Pointer::LoadTemplate(&error);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(prefab->name(), "Pointer");
    SceneObject* g = prefab->Clone({3, 4, 0});
    auto* marker = g->GetComponent<Pointer>();
    ASSERT_NE(marker, nullptr);
    EXPECT_GT(marker->ExistWindow, 0.f);
    ASSERT_GT(marker->ScaleCurve.length(), 0);
    auto* renderer = g->GetComponent<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->sprite);
    auto* animator = g->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->controller());

    // It lives its window, and the first frame past it is its last.
    const float window = marker->ExistWindow;
    Ref<SceneObject> ref(g);
    int frames = 0;
    // The cap of 500 frames, 10 seconds of game time, turns a marker that never ends into a
    // failure instead of a hang.
    while (ref && frames < 500) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(ref) << "the marker never went away";
    EXPECT_GT(static_cast<float>(frames) * 0.02f, window);
    // Allows for the frame that crosses the window plus some rounding. A window of 0.11 would end
    // after 6 frames, at 0.12, well under 0.16.
    EXPECT_LE(static_cast<float>(frames) * 0.02f, window + 0.05f);
}

namespace {
// Points the content path at a temporary folder, so a test can supply its own pointer.json and
// leave the real content alone.
class PointerContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders. A folder left by an earlier process with the same id is removed next.
        dir = fs::temp_directory_path() / ("cf-pointer-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "objects");
        Application::SetContentPath(dir.string());
    }
    void TearDown() override {
        // The content path is static and outlives the test, so it is reset before the folder it
        // names is deleted.
        Application::SetContentPath("");
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void Write(const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the template is loaded. Each write replaces the previous case's text.
        std::ofstream(dir / "objects" / "pointer.json") << text;
    }
    fs::path dir;
};
}  // namespace

TEST_F(PointerContentTest, AFaultyFileIsOneLineNamingTheKey) {
    // Holds the valid keys without the outer braces. Each case adds the braces and its own ending,
    // so the text has a single fault; the last case leaves out the closing brace on purpose.
    const std::string good =
        R"("name": "Pointer", "animator": "click_marker", "sortingLayer": "Effects",
           "sortingOrder": 60, "scale": [1, 1])";
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"{" + good + R"(, "ScaleCurve": [[0, 1]]})",
         "Content/objects/pointer.json: ExistWindow: missing"},
        {"{" + good + R"(, "ExistWindow": 0, "ScaleCurve": [[0, 1]]})",
         "Content/objects/pointer.json: ExistWindow: must be above 0"},
        {"{" + good + R"(, "ExistWindow": 0.5, "ScaleCurve": []})",
         "Content/objects/pointer.json: ScaleCurve: expected a list of [time, factor] keys"},
        {"{" + good + R"(, "ExistWindow": 0.5, "ScaleCurve": [[0.2, 1], [0.1, 0]]})",
         "Content/objects/pointer.json: ScaleCurve: key times must rise from 0 or later"},
        {"{" + good + R"(, "ExistWindow": 0.5, "ScaleCurve": [[0, "big"]]})",
         "Content/objects/pointer.json: ScaleCurve: expected a number"},
        {"{" + good + R"(, "ExistWindow": 0.5, "ScaleCurve": [[0, 1]], "colour": 1})",
         "Content/objects/pointer.json: colour: unknown key"},
        {"{" + good + R"(, "ExistWindow": 0.5, "ScaleCurve": [[0, 1]])",
         "Content/objects/pointer.json: (file): is not valid JSON"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        std::string error;
        EXPECT_FALSE(Pointer::LoadTemplate(&error)) << c.line;
        // Compares the whole message, so extra lines or a second reported fault would fail as
        // well.
        EXPECT_EQ(error, c.line);
    }
    fs::remove(dir / "objects" / "pointer.json");
    std::string error;
    EXPECT_FALSE(Pointer::LoadTemplate(&error));
    EXPECT_EQ(error, "Content/objects/pointer.json: (file): cannot be read");
}
