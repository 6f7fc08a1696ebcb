#include "Palette/FuzzyMatcher.h"

#include <algorithm>

namespace orvane {

namespace {
/// A cell no alignment reaches: far below any real score, and safe to add small numbers to.
constexpr int64_t none = -(int64_t{1} << 61);

/// The two score rows and the back-pointer table, kept per thread between matches: a
/// keystroke matches thousands of texts, and allocating them for each was most of its cost.
/// The caps on both lengths bound the table to a megabyte.
struct AlignmentTables {
    std::vector<int64_t> previous;
    std::vector<int64_t> current;
    std::vector<int32_t> back;
};

AlignmentTables& alignmentTables() {
    thread_local AlignmentTables tables;
    return tables;
}

int64_t characterScore(bool boundary, std::size_t j) {
    if (!boundary) return 16;
    return j == 0 ? 40 : 34;
}
}  // namespace

std::optional<FuzzyMatch> FuzzyMatcher::match(const FuzzyQuery& query, const FuzzyText& text) {
    if (query.isEmpty()) return FuzzyMatch{};
    if (text.codes.size() < query.codes.size()) return std::nullopt;
    // Beyond these lengths only the leading characters take part (see the constants).
    const std::size_t m = std::min(query.codes.size(), maxQueryCharacters);
    const std::size_t n = std::min(text.codes.size(), maxTextCharacters);
    const uint32_t* q = query.codes.data();
    const uint32_t* t = text.codes.data();

    std::size_t next = 0;
    for (std::size_t j = 0; j < n && next < m; ++j) {
        if (t[j] == q[next]) ++next;
    }
    if (next < m) return std::nullopt;

    std::optional<FuzzyMatch> alignment = bestAlignment(q, m, t, n, text.wordStarts);
    if (!alignment) return std::nullopt;
    if (text.foldedCompact == query.foldedCompact) alignment->score += 60;
    if (text.folded.starts_with(query.folded)) alignment->score += 40;
    alignment->score -= std::min<int64_t>(static_cast<int64_t>(text.characterCount) / 8, 10);
    if (!text.characterAt.empty()) {
        // Back to the text's characters: the codes of one character ("ss" of "ß") are one
        // position.
        auto& indices = alignment->indices;
        for (auto& index : indices) index = text.characterAt[static_cast<std::size_t>(index)];
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    }
    return alignment;
}

std::optional<FuzzyMatch> FuzzyMatcher::match(std::string_view query, std::string_view text) {
    return match(FuzzyQuery(query), FuzzyText(text));
}

std::optional<FuzzyMatch> FuzzyMatcher::bestAlignment(const uint32_t* q, std::size_t m,
                                                      const uint32_t* t, std::size_t n,
                                                      const std::vector<bool>& boundaries) {
    if (m == 0 || n == 0) return std::nullopt;
    AlignmentTables& tables = alignmentTables();
    std::vector<int64_t>& previous = tables.previous;
    std::vector<int64_t>& current = tables.current;
    std::vector<int32_t>& back = tables.back;
    // Every cell is written before it is read, so the tables only grow: a row is read only
    // once the row before was filled, and a back-pointer only where its cell was set.
    if (previous.size() < n) previous.resize(n);
    if (current.size() < n) current.resize(n);
    // Both lengths are capped, so a position fits 32 bits.
    if (back.size() < m * n) back.resize(m * n);

    for (std::size_t i = 0; i < m; ++i) {
        int64_t farBest = none;
        int64_t farIndex = -1;
        int32_t* backRow = back.data() + i * n;
        for (std::size_t j = 0; j < n; ++j) {
            current[j] = none;
            // The best cell of the previous row with six or more characters skipped; the
            // leftmost of equals.
            if (i > 0 && j >= 7 && previous[j - 7] > farBest) {
                farBest = previous[j - 7];
                farIndex = static_cast<int64_t>(j) - 7;
            }
            if (t[j] != q[i]) continue;
            int64_t score = characterScore(boundaries[j], j);
            if (i == 0) {
                current[j] = score - static_cast<int64_t>(std::min<std::size_t>(j, 12));
                continue;
            }
            // Adjacent first, then nearer gaps, then the far gap: a later one wins only when
            // strictly better.
            int64_t best = none;
            int64_t from = -1;
            auto consider = [&](int64_t value, int64_t position) {
                if (from < 0 || value > best) {
                    best = value;
                    from = position;
                }
            };
            if (j > 0 && previous[j - 1] != none)
                consider(previous[j - 1] + 14, static_cast<int64_t>(j) - 1);
            if (j >= 2) {
                std::size_t lowest = j >= 6 ? j - 6 : 0;
                for (std::size_t k = j - 2;; --k) {
                    if (previous[k] != none)
                        consider(previous[k] - 2 * static_cast<int64_t>(j - 1 - k),
                                 static_cast<int64_t>(k));
                    if (k == lowest) break;
                }
            }
            if (farIndex >= 0) consider(farBest - 12, farIndex);
            if (from < 0) continue;
            current[j] = score + best;
            backRow[j] = static_cast<int32_t>(from);
        }
        std::swap(previous, current);
    }

    // `previous` now holds the last row.
    std::size_t end = n;
    for (std::size_t j = 0; j < n; ++j) {
        if (previous[j] != none && (end == n || previous[j] > previous[end])) end = j;
    }
    if (end == n) return std::nullopt;
    FuzzyMatch result;
    result.score = previous[end];
    result.indices.assign(m, 0);
    result.indices[m - 1] = static_cast<int64_t>(end);
    for (std::size_t i = m - 1; i >= 1; --i) {
        result.indices[i - 1] = back[i * n + static_cast<std::size_t>(result.indices[i])];
    }
    return result;
}

}  // namespace orvane
