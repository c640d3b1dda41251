/*
 * Turns the state of a running match into report lines, one call to AfterStep at a time. AfterStep
 * passes one list of lines first to KeepPlaying, which reloads the watched scene when another is
 * active, then to WatchOrders, which compares walking units with what was remembered of them, and
 * adds the memory line itself when a new minute begins. Nothing is printed here: the caller gets
 * the list. What is remembered lives in the SoakWatch object, so a run needs the same object from
 * start to end.
 */
#include "Scenes/SoakWatch.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_set>

#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "Unit/HumanoidUnit.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace Scenes {

namespace {

// Nearer by less than this is standing still (a walker's step at 1/60 s is ten times more).
constexpr float kProgress = 0.01f;

// Measured on the ground plane only; z is left out.
float Distance(cf::Vector3 a, cf::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

int64_t SoakWatch::ResidentKiB() {
    // The file is read word by word; when a line's first word is not the wanted key, the rest of
    // that line is dropped, so the next word read is a key again.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void SoakWatch::WatchOrders(std::vector<std::string>& lines) {
    const double now = cf::Time::time();
    std::unordered_set<uint64_t> seen;
    for (HumanoidUnit* u : cf::Engine::Get().FindAllOfType<HumanoidUnit>()) {
        AI* ai = u->ai();
        if (!ai || u->IsDead || !ai->IsPathVaild()) continue;
        const cf::Vector2 end = ai->m_CurrentPath.back()->GetPosition();
        const cf::Vector3 destination{end.x, end.y, 0};
        const cf::Vector3 at = u->transform().position();
        const float distance = Distance(at, destination);
        const uint64_t id = u->GetInstanceID();
        seen.insert(id);
        auto it = m_orders.find(id);
        // A unit seen for the first time, or one whose path now ends more than 0.01 away from the
        // remembered end, starts a fresh clock. A new path to the same end keeps the old clock, so
        // finding the way again does not hide a stuck unit.
        if (it == m_orders.end() || Distance(it->second.destination, destination) > kProgress) {
            m_orders[id] = Order{destination, distance, now, false};
            continue;
        }
        Order& order = it->second;
        // Compared with the nearest point so far, not the last step, so pacing to and fro does not
        // count as progress. With nearest at 5.00, a distance of 4.995 leaves the clock running
        // and 4.98 restarts it.
        if (distance < order.nearest - kProgress) {
            order.nearest = distance;
            order.since = now;
        } else if (!order.reported && now - order.since >= kStuckSeconds) {
            // Later progress does not clear this, so a remembered order gives one line at most.
            order.reported = true;
            char line[256];
            std::snprintf(line, sizeof line,
                          "soak stuck %s at %.2f %.2f order %.2f %.2f for %.0f s",
                          u->sceneObject()->name().c_str(), at.x, at.y, destination.x,
                          destination.y, now - order.since);
            lines.emplace_back(line);
        }
    }
    // Orders of units that arrived, died or were put away are forgotten.
    for (auto it = m_orders.begin(); it != m_orders.end();)
        it = seen.count(it->first) ? std::next(it) : m_orders.erase(it);
}

void SoakWatch::KeepPlaying(std::vector<std::string>& lines) {
    const int active = cf::SceneLoader::ActiveScene().buildPosition;
    if (active == m_scene) {
        m_nextRequested = false;
        return;
    }
    // The load takes effect at the end of a step: asked once, until it has.
    if (m_nextRequested) return;
    m_nextRequested = true;
    // Counted after use: the first match to end is reported as 1.
    lines.push_back("soak match " + std::to_string(m_matches++) + " ended at step " +
                    std::to_string(cf::Time::frameCount()));
    cf::SceneLoader::LoadScene(m_scene);
}

std::vector<std::string> SoakWatch::AfterStep(double stepSeconds) {
    std::vector<std::string> lines;
    if (stepSeconds > m_slowest) m_slowest = stepSeconds;
    KeepPlaying(lines);
    WatchOrders(lines);
    // Whole division: step 3599 is still minute 0 and step 3600 is minute 1. If one call covers
    // several minutes, only the latest gets a line.
    const int64_t minute = cf::Time::frameCount() / kStepsPerMinute;
    if (minute > m_minute) {
        m_minute = minute;
        char line[160];
        std::snprintf(line, sizeof line,
                      "soak minute %lld rss_kb %lld units %zu slowest_step_ms %.2f",
                      static_cast<long long>(minute), static_cast<long long>(ResidentKiB()),
                      cf::Engine::Get().FindAllOfType<Unit>(true).size(), m_slowest * 1000.0);
        lines.emplace_back(line);
        // Starts over, so that the next line tells of its own minute alone.
        m_slowest = 0;
    }
    return lines;
}

}  // namespace Scenes
