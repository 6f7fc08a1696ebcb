#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"

namespace orvane {

/// Dates as the user reads them, through ICU: in a locale and a time zone, either the user's
/// (the locale of `LC_ALL`, `LC_TIME` or `LANG`, the time zone of `TZ` or the system's) or
/// named ones, so that a caller can be tested in a fixed place. Any thread.
struct LocalDates {
    /// The locale's own styles of a date or a time of day.
    enum class Style { none, shortStyle, mediumStyle };

    /// An ICU locale name ("en_GB"); empty: the user's.
    std::string locale;
    /// An Olson time zone ("Europe/Berlin", "UTC"); empty: the user's.
    std::string timeZone;

    /// The user's locale and time zone, read from the environment now.
    static LocalDates user();

    /// The date and the time of day in the locale's styles ("19 Dec 2026, 17:04").
    std::string format(Date date, Style dateStyle, Style timeStyle) const;
    /// The date by a pattern of ICU's pattern letters ("d MMM HH:mm"), in the locale's words.
    std::string format(Date date, std::string_view pattern) const;
    /// Whether both dates fall on the same day of the calendar in the time zone.
    bool sameDay(Date a, Date b) const;

    /// A date written as `pattern` in UTC with Western digits and no locale ("yyyyMMdd-HHmmss");
    /// none unless the whole text parses.
    static std::optional<Date> parseUTC(std::string_view text, std::string_view pattern);
};

}  // namespace orvane
