/*
 * Builds the wording of the layout menus and of the restore confirmation, and decides whether a
 * restore may be offered. Stored history names are split at hyphens, their UTC stamp is parsed and
 * then shown in local time, and a name that does not fit the pattern is passed through untouched.
 * The confirmation text asks canRestore for its verdict, so the explanation at its end agrees with
 * that rule. Its lists of names all go through summary, which bounds their length.
 */
#include "History/LayoutMenuText.h"

#include <algorithm>

#include "Persistence/LayoutAutosave.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

// Counted for each name on its own, not for the joined text.
constexpr std::size_t summaryLength = 28;

// Splits at hyphens into at most `most` pieces, the last one taking the unsplit remainder:
// "a--b-c-d-e" with 4 gives "a", "b", "c" and "d-e". The views point into `name`, so they are
// valid only as long as its characters are.
std::vector<std::string_view> pieces(std::string_view name, std::size_t most) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    // After a trailing hyphen `start` equals the size; substr accepts that position and yields an
    // empty piece, which is dropped.
    while (start <= name.size()) {
        if (result.size() + 1 == most) {
            if (start < name.size()) result.push_back(name.substr(start));
            break;
        }
        const std::size_t end = name.find('-', start);
        const std::string_view piece = name.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) result.push_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return result;
}

}  // namespace

std::string LayoutMenuText::proposedLayoutName(Date now, const LocalDates& dates) {
    return "Layout " +
           dates.format(now, LocalDates::Style::mediumStyle, LocalDates::Style::shortStyle);
}

std::string LayoutMenuText::automaticSaveTitle(std::string_view storedName,
                                               std::optional<Date> savedAt,
                                               const LocalDates& dates) {
    // Any stored name other than the autosave's is titled as the previous session.
    std::string title = storedName == LayoutAutosave::name ? "Autosave" : "Previous Session";
    if (savedAt)
        title += " \u2014 " + dates.format(*savedAt, LocalDates::Style::shortStyle,
                                           LocalDates::Style::shortStyle);
    return title;
}

bool LayoutMenuText::isReservedName(std::string_view name) {
    return LayoutAutosave::isReservedName(name);
}

std::string LayoutMenuText::readableHistoryName(std::string_view name, Date now,
                                                const LocalDates& dates) {
    // Empty pieces do not count, so "a--b" splits as "a-b" does; the fourth piece keeps the
    // rest of the name, hyphens and all.
    const auto parts = pieces(name, 4);
    // The third piece must be present, but it is neither checked nor shown.
    if (parts.size() != 4) return std::string(name);
    const std::string stamp = std::string(parts[0]) + "-" + std::string(parts[1]);
    const auto instant = LocalDates::parseUTC(stamp, "yyyyMMdd-HHmmss");
    // Four pieces alone do not prove a history name; a user's own "a-b-c-d" gets this far and is
    // returned as it is because its stamp does not parse.
    if (!instant) return std::string(name);
    const std::string when = dates.sameDay(*instant, now) ? dates.format(*instant, "HH:mm")
                                                          : dates.format(*instant, "d MMM HH:mm");
    std::string reason(parts[3]);
    std::replace(reason.begin(), reason.end(), '-', ' ');
    return "Back to " + when + " \u00B7 " + reason;
}

std::string LayoutMenuText::summary(const std::vector<std::string>& names) {
    std::string text;
    // Five names give the first three and " and 2 more"; an empty list gives an empty string.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, names.size()); ++i) {
        if (i > 0) text += ", ";
        // Cut between user-perceived characters, never inside one (a cut UTF-8 sequence would
        // reach the alert and the menu's bus as invalid text).
        const auto characters = UnicodeText::characters(names[i]);
        for (std::size_t c = 0; c < std::min(summaryLength, characters.size()); ++c)
            text += characters[c];
    }
    if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
    return text;
}

bool LayoutMenuText::canRestore(const LayoutHistoryPreview& preview) {
    return !preview.current.displays.empty() && preview.matchingWorkspaceCount >= 1 &&
           preview.reusedCount == 0;
}

std::string LayoutMenuText::confirmationText(const LayoutHistoryPreview& preview) {
    std::string text =
        "Matching workspaces: " + std::to_string(preview.matchingWorkspaceCount) +
        " \u00B7 Open saved documents: " + std::to_string(preview.matchingWindowCount) +
        "\nRestore workspace names, window assignments and layouts on today\u2019s "
        "displays. No apps will launch. Undo via Layouts \u2192 Undo Layout Change "
        "\u2192 before restore.";
    // The number comes from the preview's count and not from the list, whose text may be
    // shortened.
    if (preview.missingCount > 0)
        text += "\nNot open (" + std::to_string(preview.missingCount) +
                "): " + summary(preview.missingApps) + ".";
    if (!preview.pinConflicts.empty())
        text += "\nMoves away from pinned workspaces: " + summary(preview.pinConflicts) +
                ". Pins won\u2019t change.";
    if (!preview.offlineDisplays.empty())
        text += "\nDisconnected: " + summary(preview.offlineDisplays) +
                ". Check After restore for placement.";
    // A reused ID is named first, even when a display or a matching workspace is lacking too. The
    // other message covers both of those remaining causes.
    if (!canRestore(preview))
        text += preview.reusedCount >= 1
                    ? "\nA different window now uses a saved ID. Choose a more recent entry."
                    : "\nConnect a display and choose an entry with a matching workspace.";
    return text;
}

LayoutMenuText::Size LayoutMenuText::accessorySize(std::optional<Size> visibleScreen) {
    // Without a screen the upper limits are used. A screen of 800 x 600 gives 610 x 260, one of
    // 1440 x 900 reaches the limits of 660 x 390, and one of 400 x 400 is raised to 300 x 120.
    if (!visibleScreen) return {660, 390};
    return {std::clamp(visibleScreen->width - 190, 300.0, 660.0),
            std::clamp(visibleScreen->height - 340, 120.0, 390.0)};
}

}  // namespace orvane
