#include "Palette/PaletteUsageTable.h"

#include <algorithm>
#include <cmath>

namespace orvane {

PaletteUsageTable::Entries PaletteUsageTable::recorded(Entries entries, const std::string& id,
                                                       double now) {
    double count = 1;
    if (auto found = entries.find(id); found != entries.end() && !found->second.empty()) {
        count = found->second.front() + 1;
    }
    entries[id] = {count, now};
    if (entries.size() <= maxEntries) return entries;

    // A time that is not finite counts as 0: a NaN would break the sort's ordering.
    auto lastUse = [](const std::vector<double>& numbers) {
        if (numbers.empty() || !std::isfinite(numbers.back())) return 0.0;
        return numbers.back();
    };
    std::vector<std::pair<double, std::string>> byAge;
    byAge.reserve(entries.size());
    for (const auto& [key, numbers] : entries) {
        // The use just recorded stays even when stored times lie ahead of `now`.
        if (key != id) byAge.emplace_back(lastUse(numbers), key);
    }
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t excess = entries.size() - maxEntries;
    for (std::size_t i = 0; i < excess; ++i) entries.erase(byAge[i].second);
    return entries;
}

PaletteBoosts PaletteUsageTable::boosts(const Entries& entries, double now) {
    PaletteBoosts boosts;
    for (const auto& [id, numbers] : entries) {
        if (numbers.size() != 2) continue;
        const double count = numbers[0];
        const double lastUse = numbers[1];
        // Only a hand-edited record holds these; converting them to an integer is undefined.
        if (!std::isfinite(count) || !std::isfinite(lastUse)) continue;
        double age = now - lastUse;
        if (!(age >= 0)) age = 0;
        const double days = age / 86400;
        const double boost = std::clamp(std::min(count * 5, 30.0) / (days + 1), 0.0, 30.0);
        const auto whole = static_cast<int64_t>(boost);
        if (whole > 0) boosts[id] = whole;
    }
    return boosts;
}

}  // namespace orvane
