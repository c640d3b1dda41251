// Watches a long unattended match (--soak): at the end of every simulated minute one line with
// the resident memory, the number of units and the slowest step of that minute; and a line for
// every unit that has had the same order for kStuckSeconds of game time without getting nearer
// to where it was sent.
//   soak minute <M> rss_kb <resident KiB> units <count> slowest_step_ms <wall ms>
//   soak stuck <unit name> at <x> <y> order <x> <y> for <seconds> s
// A match that ends before the run does is followed by another on the same scene at once, so
// that an hour is an hour of play (and of scene changes):
//   soak match <n> ended at step <step>
// scripts/soak reads these lines.
//
// Cost: one pass over the active walking units per step (a map lookup each); /proc/self/status
// read once a minute.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace Scenes {

class SoakWatch {
public:
    // Watches the matches of the scene at `buildPosition`.
    explicit SoakWatch(int buildPosition) : m_scene(buildPosition) {}

    static constexpr double kStuckSeconds = 30;
    static constexpr int64_t kStepsPerMinute = 3600;  // steps of 1/60 s

    // After each step (or each picture of a window, with the steps it ran), with the wall time it
    // took; the lines it ends with.
    std::vector<std::string> AfterStep(double stepSeconds);

    // Resident memory of this process in KiB; 0 when it cannot be read.
    static int64_t ResidentKiB();

private:
    struct Order {
        cf::Vector3 destination;
        float nearest = 0;  // the closest the unit has come to it
        double since = 0;   // game time it last came nearer (or got the order)
        bool reported = false;
    };
    void WatchOrders(std::vector<std::string>& lines);
    void KeepPlaying(std::vector<std::string>& lines);

    std::unordered_map<uint64_t, Order> m_orders;  // by the unit's instance id
    double m_slowest = 0;
    int64_t m_minute = 0;  // the last minute reported
    int m_scene;
    int m_matches = 1;
    bool m_nextRequested = false;
};

}  // namespace Scenes
