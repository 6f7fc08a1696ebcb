/*
 * Cuts a plan back to what its transcript bears out. `checked` normalises the transcript into a
 * sorted set of words, then applies its rules to a copy of the plan, and the helpers look in that
 * set to tell what was said. Sizes, workspace and mistaken actions are dealt with first, for any
 * action; the remaining rules are for `arrange` alone. Their order matters: unsaid items go before
 * a lone pane is split, and a missing terminal is added only after that.
 */
#include <algorithm>
#include <initializer_list>

#include "Support/UnicodeText.h"
#include "Voice/VoicePlan.h"

namespace orvane {

namespace {

using Words = std::set<std::string, std::less<>>;

// Returns copies rather than views, because callers pass the temporary string that `normalized`
// returns. Empty pieces are skipped, so repeated spaces do no harm.
std::vector<std::string> spaceSeparated(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool containsAny(const Words& words, std::initializer_list<std::string_view> wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](std::string_view word) { return words.count(word) > 0; });
}

bool hasNumericCharacter(std::string_view normalized) {
    for (const auto& character : UnicodeText::characters(normalized))
        if (UnicodeText::isNumericCharacter(character)) return true;
    return false;
}

/// Every word of the command said on its own: a command runs in a terminal, so a model may
/// not add to it.
bool wholeCommandSaid(std::string_view command, const Words& words) {
    const auto parts = spaceSeparated(VoicePlan::normalized(command));
    // `all_of` holds for an empty list, so a command of punctuation alone must be refused
    // separately.
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
        return VoicePlan::wasSaid(part, words);
    });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The command without a last mention of the workspace: the trailing words of the command as
/// given whose normalised forms are the workspace's words, with only punctuation after them
/// and something said before them. Unchanged when it does not end so.
std::string withoutWorkspaceTail(const std::string& command, std::string_view workspace) {
    const auto wanted = spaceSeparated(VoicePlan::normalized(workspace));
    if (wanted.empty()) return command;
    struct Word {
        std::size_t start;
        std::string normal;
    };
    std::vector<Word> tokens;
    for (std::size_t i = 0; i < command.size();) {
        if (isBlank(command[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < command.size() && !isBlank(command[end])) ++end;
        // Each word is normalised by itself but keeps its offset in the original text, so the cut
        // below leaves the rest of the command as it was written. Words of pure punctuation are
        // skipped, which lets "deploy dev !" still end in "dev".
        std::string normal = VoicePlan::normalized(std::string_view(command).substr(i, end - i));
        if (!normal.empty()) tokens.push_back({i, std::move(normal)});
        i = end;
    }
    // With equal counts the workspace name would be the whole command, and cutting it would leave
    // nothing to run.
    if (tokens.size() <= wanted.size()) return command;
    // For "npm start in dev" and workspace "dev" there are four tokens and one wanted word, so
    // `first` is 3. That token starts at offset 13, and the result is "npm start in".
    const std::size_t first = tokens.size() - wanted.size();
    for (std::size_t k = 0; k < wanted.size(); ++k)
        if (tokens[first + k].normal != wanted[k]) return command;
    return UnicodeText::trimmingWhitespace(
        std::string_view(command).substr(0, tokens[first].start));
}

}  // namespace

bool VoicePlan::wasSaid(std::string_view value, const Words& words) {
    for (const auto& part : spaceSeparated(normalized(value))) {
        // Words that begin with `part` sort directly from `part` onwards, so looking at the first
        // word not less than it is enough: "saf" lands on "safari". One matching part settles it,
        // so "Google Chrome" counts as said when only "chrome" was.
        auto candidate = words.lower_bound(part);
        if (candidate != words.end() && candidate->compare(0, part.size(), part) == 0) return true;
    }
    return false;
}

VoicePlan VoicePlan::checked(std::string_view transcript) const {
    const std::string normalTranscript = normalized(transcript);
    Words words;
    for (auto& part : spaceSeparated(normalTranscript)) words.insert(std::move(part));

    VoicePlan plan = *this;
    // The percent sign is looked for in the raw transcript because normalising removes it.
    const bool sizesSaid =
        containsAny(words, {"percent", "half", "third", "thirds", "quarter", "quarters"}) ||
        hasNumericCharacter(normalTranscript) || transcript.find('%') != std::string_view::npos;
    if (!sizesSaid)
        for (auto& pane : plan.panes) pane.size.reset();

    if (plan.workspace && !wasSaid(*plan.workspace, words)) plan.workspace.reset();

    // "Show Safari" can arrive as an overview request with an app attached. Words such as "all" or
    // "windows" mean the overview was really wanted, so they block the change.
    if (plan.action == Action::showOverview && plan.app &&
        !UnicodeText::trimmingWhitespace(*plan.app).empty() && wasSaid(*plan.app, words) &&
        !containsAny(words, {"overview", "mission", "control", "all", "everything", "windows"}))
        plan.action = Action::focusApp;

    if (plan.action == Action::moveApp && containsAny(words, {"always", "pin", "keep", "pinned"}))
        plan.action = Action::pinApp;

    if (plan.action != Action::arrange) return plan;

    plan.app.reset();
    plan.name.reset();

    // A speaker who says "browser" need not name one, so an item such as Safari would fail
    // `wasSaid`. The word therefore turns off the filter for app items altogether.
    const bool browserSaid = words.count("browser") > 0;
    for (auto& pane : plan.panes) {
        if (!browserSaid) {
            std::erase_if(pane.items, [&](const Item& item) {
                return item.kind == Item::Kind::app && !wasSaid(item.value, words);
            });
        }
        for (auto& item : pane.items)
            if (item.kind == Item::Kind::terminal && item.command &&
                !wholeCommandSaid(*item.command, words))
                item.command.reset();
    }
    // Removes the panes that the filter above has emptied. When "browser" was said nothing was
    // filtered, and `orderedPanes` still leaves out panes that came in empty.
    if (!browserSaid)
        std::erase_if(plan.panes, [](const Pane& pane) { return pane.items.empty(); });

    // "Safari above Notes" may come as one pane with two tabs. A word of place without a word for
    // tabs gives each item its own pane, without size or position.
    if (plan.panes.size() == 1 && plan.panes.front().items.size() > 1 &&
        containsAny(words, {"above", "below", "top", "bottom", "left", "right", "beside", "under",
                            "underneath"}) &&
        !containsAny(words, {"tab", "tabs", "group", "grouped", "together"})) {
        std::vector<Pane> split;
        for (auto& item : plan.panes.front().items)
            split.push_back(Pane{std::nullopt, {std::move(item)}, Pane::Position::none});
        plan.panes = std::move(split);
    }

    if (!containsAny(words, {"left", "right", "beside", "side", "columns"})) {
        using P = Pane::Position;
        const bool stackedSaid = containsAny(
            words, {"above", "below", "top", "bottom", "stacked", "underneath", "under"});
        // At least one top or bottom is required, since panes that are all unplaced would pass the
        // first test and say nothing about stacking.
        const bool stackedPlaces =
            std::all_of(plan.panes.begin(), plan.panes.end(),
                        [](const Pane& p) {
                            return p.position == P::top || p.position == P::bottom ||
                                   p.position == P::none;
                        }) &&
            std::any_of(plan.panes.begin(), plan.panes.end(), [](const Pane& p) {
                return p.position == P::top || p.position == P::bottom;
            });
        if (stackedSaid || stackedPlaces) plan.vertical = true;
    }

    const bool hasTerminal = std::any_of(plan.panes.begin(), plan.panes.end(), [](const Pane& p) {
        return std::any_of(p.items.begin(), p.items.end(),
                           [](const Item& item) { return item.kind == Item::Kind::terminal; });
    });
    // Runs after the split, which needs exactly one pane: adding the terminal earlier would make
    // two and prevent it.
    if (!hasTerminal && words.count("terminal") > 0) {
        plan.panes.push_back(
            Pane{std::nullopt,
                 {Item{Item::Kind::terminal, "", std::nullopt, std::nullopt, std::nullopt}},
                 Pane::Position::none});
    }

    // A workspace that was not said has been cleared above, so its name then stays in the command.
    if (plan.workspace) {
        for (auto& pane : plan.panes)
            for (auto& item : pane.items)
                if (item.command)
                    item.command = withoutWorkspaceTail(*item.command, *plan.workspace);
    }
    return plan;
}

}  // namespace orvane
