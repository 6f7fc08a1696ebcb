/*
 * Ranks palette items against typed text and lays them out in titled sections. The command palette
 * enters through `sections`, which trims the query and then browses or searches; the app lists
 * enter through `newTabSections`, which shares the trimming and scoring but has its own layout.
 * Both searches score the items into light records that hold a position in the index, sort those,
 * and copy an item when its row is made. The pointers and positions used on the way refer to the
 * caller's items, which must stay unchanged until the call returns.
 */
#include "Palette/PaletteRanking.h"

#include <algorithm>
#include <iterator>

#include "Palette/FuzzyMatcher.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

// A small head start that decides between close matches: with equal match scores and boosts, a
// workspace comes before a window, then a command, then an app.
int64_t kindBonus(PaletteItem::Kind kind) {
    switch (kind) {
        case PaletteItem::Kind::workspace:
            return 6;
        case PaletteItem::Kind::window:
            return 4;
        case PaletteItem::Kind::app:
            return 0;
        case PaletteItem::Kind::command:
            return 2;
    }
    return 0;
}

/// Without tabs and space separators (Zs) at either end; line breaks stay.
std::string trimmedQuery(std::string_view query) {
    // The cast matters where `char` is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // The space is the only ASCII space separator, so plain ASCII can be trimmed without decoding
    // it. An empty query also comes this way and returns empty.
    if (std::all_of(query.begin(), query.end(), ascii)) {
        std::size_t begin = query.find_first_not_of(" \t");
        if (begin == std::string_view::npos) return "";
        std::size_t end = query.find_last_not_of(" \t");
        return std::string(query.substr(begin, end - begin + 1));
    }
    // Other text is trimmed by code point, since separators such as the no-break space take
    // several bytes in UTF-8.
    std::u32string scalars = UnicodeText::scalars(query);
    auto blank = [](char32_t c) { return c == U'\t' || UnicodeText::isSpaceSeparator(c); };
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && blank(scalars[begin])) ++begin;
    while (end > begin && blank(scalars[end - 1])) --end;
    return UnicodeText::utf8(std::u32string_view(scalars).substr(begin, end - begin));
}

int64_t boostOf(const PaletteBoosts& boosts, const std::string& id) {
    auto found = boosts.find(id);
    return found == boosts.end() ? 0 : found->second;
}

PaletteResult plainRow(const PaletteItem& item) {
    return PaletteResult{item, {}, {}, 0};
}

/// The items that have a boost, most boosted first (item order among equals), at most four.
std::vector<const PaletteItem*> recentItems(const std::vector<PaletteItem>& items,
                                            const PaletteBoosts& boosts, bool skipCurrent) {
    std::vector<std::pair<int64_t, const PaletteItem*>> boosted;
    for (const PaletteItem& item : items) {
        // Being in the map makes an item recent, whatever its value; `PaletteUsageTable::boosts`
        // leaves out boosts that come to less than 1.
        auto found = boosts.find(item.id);
        if (found == boosts.end() || (skipCurrent && item.hint == "Current")) continue;
        boosted.emplace_back(found->second, &item);
    }
    std::stable_sort(boosted.begin(), boosted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const PaletteItem*> recent;
    for (std::size_t i = 0; i < boosted.size() && i < 4; ++i) recent.push_back(boosted[i].second);
    return recent;
}

// A linear search is enough, as the callers pass the recent items, at most four.
bool containsID(const std::vector<const PaletteItem*>& items, const std::string& id) {
    return std::any_of(items.begin(), items.end(),
                       [&](const PaletteItem* item) { return item->id == id; });
}

PaletteSection sectionOf(std::string title, const std::vector<const PaletteItem*>& items) {
    PaletteSection section{std::move(title), {}};
    section.results.reserve(items.size());
    for (const PaletteItem* item : items) section.results.push_back(plainRow(*item));
    return section;
}

void appendUnlessEmpty(std::vector<PaletteSection>& sections, PaletteSection section) {
    if (!section.results.empty()) sections.push_back(std::move(section));
}

}  // namespace

std::vector<PaletteSection> PaletteRanking::sections(std::string_view query,
                                                     const PaletteIndex& index,
                                                     const PaletteBoosts& boosts) {
    std::string trimmed = trimmedQuery(query);
    if (trimmed.empty()) return browse(index.items, boosts);
    return search(trimmed, index, boosts);
}

// Builds an index for this one call. The rows own copies of their items, so nothing refers to the
// temporary index afterwards. To rank the same items repeatedly, build the index once and use the
// other overload.
std::vector<PaletteSection> PaletteRanking::sections(std::string_view query,
                                                     std::vector<PaletteItem> items,
                                                     const PaletteBoosts& boosts) {
    return sections(query, PaletteIndex(std::move(items)), boosts);
}

// Takes the best of the title, subtitle and keyword matches, the last two at a discount, and
// nothing if none matches. Scores of 20 for the title, 30 for the subtitle and 29 for a keyword
// compare as 20, 18 and 19, so the title wins; a workspace with a boost of 5 then ends at 20 + 5 +
// 6 = 31.
std::optional<PaletteRanking::Scored> PaletteRanking::score(std::size_t at,
                                                            const PaletteIndex& index,
                                                            const FuzzyQuery& query,
                                                            int64_t boost) {
    std::optional<Scored> best;
    auto consider = [&](int64_t score, std::vector<int64_t> titleIndices,
                        std::vector<int64_t> subtitleIndices) {
        // A tie keeps the earlier candidate, so the title wins over the subtitle and the subtitle
        // over a keyword. This also decides which text is highlighted.
        if (best && score <= best->score) return;
        best = Scored{at, score, std::move(titleIndices), std::move(subtitleIndices)};
    };
    if (auto title = FuzzyMatcher::match(query, index.titles[at]))
        consider(title->score, std::move(title->indices), {});
    if (auto subtitle = FuzzyMatcher::match(query, index.subtitles[at]))
        consider(subtitle->score - 12, {}, std::move(subtitle->indices));
    // Only the best keyword counts, so having many keywords earns nothing extra. It passes no
    // positions, because keywords are not shown.
    std::optional<int64_t> keyword;
    for (const FuzzyText& text : index.keywords[at]) {
        auto found = FuzzyMatcher::match(query, text);
        if (found && (!keyword || found->score > *keyword)) keyword = found->score;
    }
    if (keyword) consider(*keyword - 10, {}, {});
    // Added after the matching, so past use can lift a match but cannot bring in an item that does
    // not match.
    if (best) best->score += boost + kindBonus(index.items[at].kind);
    return best;
}

std::vector<PaletteRanking::Scored> PaletteRanking::scoredInOrder(const FuzzyQuery& query,
                                                                  const PaletteIndex& index,
                                                                  const PaletteBoosts& boosts) {
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < index.items.size(); ++i) {
        if (auto result = score(i, index, query, boostOf(boosts, index.items[i].id)))
            scored.push_back(std::move(*result));
    }
    // Sorting positions is cheaper than sorting the results with their index lists.
    std::vector<uint32_t> order(scored.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Among equal scores the shorter title goes first, as the query covers more of it; the stable
    // sort then keeps the index order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (scored[a].score != scored[b].score) return scored[a].score > scored[b].score;
        return index.titles[scored[a].item].characterCount <
               index.titles[scored[b].item].characterCount;
    });
    std::vector<Scored> sorted;
    sorted.reserve(scored.size());
    // Each position occurs once in `order`, so no result is moved from twice.
    for (uint32_t i : order) sorted.push_back(std::move(scored[i]));
    return sorted;
}

// Expects a trimmed query that is not empty. The order of steps matters: the exact title is placed
// before the cut, which measures against the first result, and the action rows are made before the
// groups, which get the rows left over.
std::vector<PaletteSection> PaletteRanking::search(const std::string& query,
                                                   const PaletteIndex& index,
                                                   const PaletteBoosts& boosts) {
    FuzzyQuery fuzzy(query);
    std::vector<Scored> scored = scoredInOrder(fuzzy, index, boosts);

    // An exactly typed title is the top hit whatever scores higher.
    auto exact = std::find_if(scored.begin(), scored.end(), [&](const Scored& result) {
        return index.titles[result.item].folded == fuzzy.folded;
    });
    bool exactTitle = exact != scored.end();
    // Moves the exact title to the front and keeps the others in order: scores 50, 44, 40 with the
    // third exact become 40, 50, 44, and the cut below is then taken from 40.
    if (exactTitle) std::rotate(scored.begin(), exact, exact + 1);

    std::vector<Scored> kept;
    for (Scored& result : scored) {
        // Keeps results with at least half the first one's score. Doubling avoids the rounding of
        // a division: against 41, a score of 20 is dropped, while 41 / 2 would let it stay. Moving
        // the first result out leaves its score readable, since a moved integer is only copied.
        if (result.score * 2 >= scored.front().score) kept.push_back(std::move(result));
    }

    std::vector<PaletteItem> actionRows;
    if (!exactTitle) {
        bool prefixed = std::any_of(kept.begin(), kept.end(), [&](const Scored& result) {
            return index.titles[result.item].folded.starts_with(fuzzy.folded);
        });
        // Creating a workspace is offered only when fewer than three results are kept and none of
        // their titles begins with the query.
        actionRows = actions(query, !prefixed && kept.size() < 3, index);
    }

    // Empties the position lists of the result, so call it at most once per result. The top hit
    // uses the first one and the groups start from the second.
    auto row = [&](Scored& result) {
        return PaletteResult{index.items[result.item], std::move(result.titleIndices),
                             std::move(result.subtitleIndices), result.score};
    };
    std::vector<PaletteSection> sections;
    std::size_t shown = 0;
    if (!kept.empty()) {
        sections.push_back({"Top Hit", {row(kept.front())}});
        shown = 1;
    }
    // Indexed by the raw value of the kind, so the size must cover all kinds. The pointers lead
    // into `kept`, which must not grow from here on.
    std::array<std::vector<Scored*>, 4> groups;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        groups[static_cast<std::size_t>(PaletteItem::rawValue(index.items[kept[i].item].kind))]
            .push_back(&kept[i]);
    }
    std::vector<std::size_t> kinds;
    for (std::size_t kind = 0; kind < groups.size(); ++kind) {
        if (!groups[kind].empty()) kinds.push_back(kind);
    }
    // Each group is already in ranking order, so its front is its best. Groups with equal bests
    // keep the order of the kinds.
    std::stable_sort(kinds.begin(), kinds.end(), [&](std::size_t a, std::size_t b) {
        return groups[a].front()->score > groups[b].front()->score;
    });
    // There are at most two action rows, so the subtraction cannot wrap and the budget is 8 to 10.
    const std::size_t budget = maxRows - actionRows.size();
    for (std::size_t kind : kinds) {
        // Must come before the subtraction below, which is unsigned.
        if (shown >= budget) continue;
        // With a budget of 8 and the top hit shown, a first group of six gives four rows, a second
        // of five gives the remaining three, and later groups are skipped.
        std::size_t count = std::min({budget - shown, std::size_t{4}, groups[kind].size()});
        PaletteSection section{
            std::string(PaletteItem::sectionTitle(static_cast<PaletteItem::Kind>(kind))), {}};
        for (std::size_t i = 0; i < count; ++i) section.results.push_back(row(*groups[kind][i]));
        sections.push_back(std::move(section));
        shown += count;
    }
    if (!actionRows.empty()) {
        PaletteSection run{"Run", {}};
        for (const PaletteItem& item : actionRows) run.results.push_back(plainRow(item));
        sections.push_back(std::move(run));
    }
    return sections;
}

// Asking is offered on every call; the workspace row is added only for few matches and a name not
// yet taken.
std::vector<PaletteItem> PaletteRanking::actions(const std::string& query, bool fewMatches,
                                                 const PaletteIndex& index) {
    std::vector<PaletteItem> rows;
    rows.push_back({"ask",
                    PaletteItem::Kind::command,
                    "Ask Tindra: \u201C" + query + "\u201D",
                    "Arrange, move, open\u2026 as you would say it",
                    {},
                    "Ask",
                    PaletteItem::Icon::symbol("sparkles"),
                    {PaletteItem::Action::Ask{query}}});
    std::string folded = UnicodeText::folded(query);
    bool workspaceNamed = false;
    // Looks through the whole index, not just the kept matches. The folded forms are compared, so
    // a name that differs only in ways folding removes counts as taken.
    for (std::size_t i = 0; i < index.items.size(); ++i) {
        if (index.items[i].kind == PaletteItem::Kind::workspace &&
            index.titles[i].folded == folded) {
            workspaceNamed = true;
            break;
        }
    }
    if (workspaceNamed || !fewMatches) return rows;
    rows.push_back({"new-workspace",
                    PaletteItem::Kind::command,
                    "New Workspace \u201C" + query + "\u201D",
                    "Create it and switch to it",
                    {},
                    "Create",
                    PaletteItem::Icon::symbol("plus.square"),
                    {PaletteItem::Action::CreateWorkspace{query}}});
    return rows;
}

// Shows up to four recent items and six workspaces, then fills what is left of `maxRows` with
// commands. Two recent items and three workspaces leave room for five commands; four and six leave
// none.
std::vector<PaletteSection> PaletteRanking::browse(const std::vector<PaletteItem>& items,
                                                   const PaletteBoosts& boosts) {
    // Leaves out items hinted "Current", however high their boost.
    std::vector<const PaletteItem*> recent = recentItems(items, boosts, true);
    std::vector<const PaletteItem*> workspaces;
    for (const PaletteItem& item : items) {
        if (workspaces.size() == 6) break;
        if (item.kind == PaletteItem::Kind::workspace && !containsID(recent, item.id))
            workspaces.push_back(&item);
    }
    std::vector<const PaletteItem*> commands;
    const std::size_t room = recent.size() + workspaces.size() < maxRows
                                 ? maxRows - recent.size() - workspaces.size()
                                 : 0;
    for (const PaletteItem& item : items) {
        if (commands.size() >= room) break;
        // The "cmd:move:" commands are left out of this section only: they can still appear under
        // "Recent" once they have a boost, and in a search.
        if (item.kind == PaletteItem::Kind::command && !containsID(recent, item.id) &&
            !item.id.starts_with("cmd:move:"))
            commands.push_back(&item);
    }
    std::vector<PaletteSection> sections;
    appendUnlessEmpty(sections, sectionOf("Recent", recent));
    appendUnlessEmpty(sections, sectionOf("Workspaces", workspaces));
    appendUnlessEmpty(sections, sectionOf("Commands", commands));
    return sections;
}

// Unlike the command palette, these lists have no row limit, no action rows and no special place
// for an exact title. With nothing typed, they show recent, running and then all apps.
std::vector<PaletteSection> PaletteRanking::newTabSections(std::string_view query,
                                                           const PaletteIndex& index,
                                                           const PaletteBoosts& boosts) {
    std::string trimmed = trimmedQuery(query);
    std::vector<PaletteSection> sections;
    if (!trimmed.empty()) {
        std::vector<Scored> scored = scoredInOrder(FuzzyQuery(trimmed), index, boosts);
        std::vector<PaletteResult> kept;
        for (Scored& result : scored) {
            // The same half-score cut as in `search`, so 20 stays and 19 goes when the best is 40.
            if (result.score * 2 < scored.front().score) continue;
            kept.push_back({index.items[result.item], std::move(result.titleIndices),
                            std::move(result.subtitleIndices), result.score});
        }
        if (kept.empty()) return sections;
        sections.push_back({"Top Hit", {std::move(kept.front())}});
        PaletteSection rest{"Applications", {}};
        std::move(kept.begin() + 1, kept.end(), std::back_inserter(rest.results));
        appendUnlessEmpty(sections, std::move(rest));
        return sections;
    }

    std::vector<const PaletteItem*> recent = recentItems(index.items, boosts, false);
    std::vector<const PaletteItem*> running;
    for (const PaletteItem& item : index.items) {
        // The subtitle text is what marks a running app, so this must match the wording the
        // catalogue gives its rows. An app already under "Recent" is not repeated here.
        if (item.subtitle == "Running" && !containsID(recent, item.id)) running.push_back(&item);
    }
    std::vector<std::string> titles;
    titles.reserve(index.items.size());
    for (const PaletteItem& item : index.items) titles.push_back(item.title);
    // The keys are made once per title, so the sort compares plain keys instead of collating two
    // titles at every step.
    std::vector<std::string> keys =
        UnicodeText::caseInsensitiveSortKeys(titles, UnicodeText::userCollationLocale());
    // Positions are sorted because `keys` lines up with the items by position.
    std::vector<std::size_t> order(index.items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    // Holds every item, so an app under "Recent" or "Running" appears here a second time, at its
    // alphabetical place.
    std::vector<const PaletteItem*> all;
    all.reserve(order.size());
    for (std::size_t i : order) all.push_back(&index.items[i]);

    appendUnlessEmpty(sections, sectionOf("Recent", recent));
    appendUnlessEmpty(sections, sectionOf("Running", running));
    appendUnlessEmpty(sections, sectionOf("All Applications", all));
    return sections;
}

// Works in characters, not bytes, so the cut never falls inside one: "saf" against "Safari" gives
// "ari". The query is not trimmed here, so a leading space counts as typed text.
std::optional<std::string> PaletteRanking::completion(std::string_view query,
                                                      const PaletteItem* top) {
    if (top == nullptr || query.empty()) return std::nullopt;
    std::vector<std::string> queryCharacters = UnicodeText::characters(query);
    std::vector<std::string> titleCharacters = UnicodeText::characters(top->title);
    // A query as long as the title leaves nothing to complete.
    if (queryCharacters.size() >= titleCharacters.size()) return std::nullopt;
    std::string foldedTitle = UnicodeText::folded(top->title);
    // If folding changes the number of characters, positions in the folded title no longer match
    // those in the original, and cutting at the query's length could drop or repeat some.
    if (UnicodeText::characters(foldedTitle).size() != titleCharacters.size() ||
        !foldedTitle.starts_with(UnicodeText::folded(query)))
        return std::nullopt;
    std::string rest;
    for (std::size_t i = queryCharacters.size(); i < titleCharacters.size(); ++i)
        rest += titleCharacters[i];
    return rest;
}

}  // namespace orvane
