#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Palette/FuzzyQuery.h"
#include "Palette/PaletteIndex.h"
#include "Palette/PaletteItem.h"
#include "Palette/PaletteSection.h"

namespace orvane {

/// Turns what the user typed into the palette's titled sections: with text, fuzzy matches on
/// title, subtitle and keywords plus usage boosts and a bonus per kind, a "Top Hit", up to
/// four rows per kind and a "Run" section; with nothing typed, recent items, workspaces and
/// commands. A second ranking serves the app lists. Pure; any thread.
struct PaletteRanking {
    PaletteRanking() = delete;

    /// The most rows the command palette shows, action rows included.
    static constexpr std::size_t maxRows = 10;

    /// The command palette's ranking; the query is trimmed of tabs and space separators.
    static std::vector<PaletteSection> sections(std::string_view query, const PaletteIndex& index,
                                                const PaletteBoosts& boosts);
    static std::vector<PaletteSection> sections(std::string_view query,
                                                std::vector<PaletteItem> items,
                                                const PaletteBoosts& boosts);
    /// The ranking of the app lists (new tab, open here, open centred, the picker).
    static std::vector<PaletteSection> newTabSections(std::string_view query,
                                                      const PaletteIndex& index,
                                                      const PaletteBoosts& boosts);
    /// The rest of the top item's title after the typed text, in the title's own case; absent
    /// when the title does not begin with the query once folded.
    static std::optional<std::string> completion(std::string_view query, const PaletteItem* top);

  private:
    /// A kept match before it becomes a row: only shown rows copy their item.
    struct Scored {
        std::size_t item = 0;
        int64_t score = 0;
        std::vector<int64_t> titleIndices;
        std::vector<int64_t> subtitleIndices;
    };

    static std::optional<Scored> score(std::size_t at, const PaletteIndex& index,
                                       const FuzzyQuery& query, int64_t boost);
    static std::vector<Scored> scoredInOrder(const FuzzyQuery& query, const PaletteIndex& index,
                                             const PaletteBoosts& boosts);
    static std::vector<PaletteSection> search(const std::string& query, const PaletteIndex& index,
                                              const PaletteBoosts& boosts);
    static std::vector<PaletteItem> actions(const std::string& query, bool fewMatches,
                                            const PaletteIndex& index);
    static std::vector<PaletteSection> browse(const std::vector<PaletteItem>& items,
                                              const PaletteBoosts& boosts);
};

}  // namespace orvane
