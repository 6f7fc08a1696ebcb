#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "History/LayoutHistoryPreview.h"
#include "Support/Date.h"
#include "Support/LocalDates.h"

namespace orvane {

/// The texts and rules of the status menu's "Layouts" and "Undo Layout Change" submenus and
/// of the history entry's confirmation, apart from any menu or alert. Pure, given the dates'
/// locale, time zone and the present moment.
struct LayoutMenuText {
    /// "Layout " and the moment in the medium date and short time styles.
    static std::string proposedLayoutName(Date now, const LocalDates& dates);
    /// "Autosave" or "Previous Session", and " — " with the save time in the short date and
    /// short time styles when it is known.
    static std::string automaticSaveTitle(std::string_view storedName, std::optional<Date> savedAt,
                                          const LocalDates& dates);
    /// Whether a name to save under is one of the automatic saves' names, ignoring case.
    static bool isReservedName(std::string_view name);

    /// "Back to 14:30 · before tidy" for "<yyyyMMdd>-<HHmmss>-<SSS>-<reason>": the UTC stamp
    /// shown in the dates' zone, as "HH:mm" on the day of `now`, else "d MMM HH:mm"; the
    /// reason's hyphens as spaces. Any other name comes back unchanged.
    static std::string readableHistoryName(std::string_view name, Date now,
                                           const LocalDates& dates);
    /// The first three names, each cut after 28 user-perceived characters, joined by ", ",
    /// then " and <n> more" for the rest.
    static std::string summary(const std::vector<std::string>& names);

    /// Whether the confirmation offers "Restore Layout": the live desktop has a display, some
    /// saved workspace is found again and no saved window number now means another window.
    static bool canRestore(const LayoutHistoryPreview& preview);
    /// The confirmation's informative text: the counts, the optional warnings and, when it
    /// cannot restore, the reason why.
    static std::string confirmationText(const LayoutHistoryPreview& preview);

    struct Size {
        double width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    /// The diagrams' size in the confirmation, from the main screen's visible size (none
    /// without a main screen).
    static Size accessorySize(std::optional<Size> visibleScreen);
};

}  // namespace orvane
