/*
 * Builds a sorted, duplicate-free word list inside one string and answers lookups from it. The
 * constructor sorts views of the caller's words, then appends their bytes to `text_` and their
 * start offsets to `starts_`. `at` turns an index back into a view, and both `contains` and
 * `words` read through it; the binary search relies on the order set up at construction.
 */
#include "Support/WordSet.h"

#include <algorithm>

namespace orvane {

WordSet::WordSet(const std::vector<std::string>& words) {
    std::vector<std::string_view> sorted(words.begin(), words.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::size_t bytes = 0;
    for (const auto word : sorted) bytes += word.size();
    // Offsets are 32 bits: a list beyond 4 GB keeps what fits.
    text_.reserve(std::min<std::size_t>(bytes, UINT32_MAX));
    starts_.reserve(sorted.size());
    for (const auto word : sorted) {
        // Stops at the first word that would not fit, so what is kept is an unbroken run from the
        // start of the sorted order.
        if (text_.size() + word.size() > UINT32_MAX) break;
        starts_.push_back(static_cast<std::uint32_t>(text_.size()));
        text_.append(word);
    }
}

std::string_view WordSet::at(std::size_t index) const {
    const std::size_t start = starts_[index];
    // The last word has no successor and ends with the text: for "ab" and "cde" the starts are 0
    // and 2, so index 1 spans 2 to 5.
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(start, end - start);
}

bool WordSet::contains(std::string_view word) const {
    std::size_t low = 0, high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = at(middle).compare(word);
        if (order == 0) return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

std::vector<std::string> WordSet::words() const {
    std::vector<std::string> all;
    all.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) all.emplace_back(at(i));
    return all;
}

}  // namespace orvane
