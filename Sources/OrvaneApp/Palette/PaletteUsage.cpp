/*
 * Translates between the preference's property list and the table of numbers PaletteUsageTable
 * works on, and supplies the current time. Both public calls decode the stored dictionary first;
 * boosts() ends with the computed result, while record() encodes the changed table and stores it
 * in place of the old one.
 */
#include "Palette/PaletteUsage.h"

#include <chrono>

#include "Palette/PaletteUsageTable.h"

namespace orvane {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;
using platform::Preferences;

namespace {

/// The stored table; a value of any other shape than a dictionary of arrays of numbers
/// (integers count) reads as empty.
PaletteUsageTable::Entries read(Preferences& preferences) {
    PaletteUsageTable::Entries entries;
    const auto stored = preferences.get(Preferences::ownDomain, PaletteUsage::key);
    const PlistDict* dict = stored ? stored->dict() : nullptr;
    if (!dict) return {};
    for (const auto& [id, value] : *dict) {
        const PlistArray* array = value.array();
        // One malformed entry empties the whole table, not just its own id: {a: [1, 2], b: "x"}
        // reads as {}. A record after that replaces the stored dictionary, a's numbers included.
        if (!array) return {};
        std::vector<double> numbers;
        numbers.reserve(array->size());
        for (const auto& element : *array) {
            const auto number = element.number();
            if (!number) return {};
            numbers.push_back(*number);
        }
        // The end hint speeds insertion when ids come in ascending order; another order gives the
        // same table, only slower.
        entries.emplace_hint(entries.end(), id, std::move(numbers));
    }
    return entries;
}

}  // namespace

double PaletteUsage::now() const {
    return std::chrono::duration<double>(clock_.wallTime().time_since_epoch()).count();
}

void PaletteUsage::record(const std::string& id) {
    const auto entries = PaletteUsageTable::recorded(read(preferences_), id, now());
    PlistDict dict;
    dict.reserve(entries.size());
    for (const auto& [key, numbers] : entries) {
        PlistArray array;
        array.reserve(numbers.size());
        for (double number : numbers) array.emplace_back(number);
        dict.emplace(key, std::move(array));
    }
    preferences_.set(Preferences::ownDomain, key, PlistValue(std::move(dict)));
}

PaletteBoosts PaletteUsage::boosts() const {
    return PaletteUsageTable::boosts(read(preferences_), now());
}

}  // namespace orvane
