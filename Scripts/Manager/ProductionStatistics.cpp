/*
 * Sums the amounts recorded within a sliding time window and formats the sum as a label.
 */
#include "Manager/ProductionStatistics.h"

int ProductionStatistics::Record(History& history, float now, int amount, float window) {
    // With window 60 and now 70, an entry from 10 stays and one from 9 goes. Trimming stops at the
    // first entry young enough, so times must not run backwards.
    history.emplace_back(now, amount);
    while (!history.empty() && now - history.front().first > window) history.pop_front();
    int sum = 0;
    for (const auto& [time, a] : history) sum += a;
    return sum;
}

std::string ProductionStatistics::LabelText(const char* prefix, int sum) {
    return std::string(prefix) + std::to_string(sum) + "/分钟";
}
