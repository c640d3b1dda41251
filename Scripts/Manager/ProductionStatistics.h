// The per-minute production labels: a history of (game time, amount) entries per resource,
// fed by the production events and by the once-a-second refresh (amount 0), summed over the
// last window of game time. Entries age only with game time, so a pause ages nothing.
//
// Cost: one append and a few drops per call; the sum walks the history, which holds about one
// entry per second of the window plus one per delivery.
#pragma once

#include <deque>
#include <string>
#include <utility>

class ProductionStatistics {
public:
    using History = std::deque<std::pair<float, int>>;

    // Appends (now, amount), drops the oldest entries while they are more than `window` seconds
    // older than now (one exactly `window` old stays) and answers the sum of what is left.
    static int Record(History& history, float now, int amount, float window);

    // prefix + sum in plain decimal + "/分钟", e.g. "木材产量:12/分钟".
    static std::string LabelText(const char* prefix, int sum);
};
