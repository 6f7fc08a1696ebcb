/*
 * Turns a Date into ICU's milliseconds and lets ICU format, compare or parse it. Each call builds
 * its own ICU objects from the locale and zone names, so calls share no formatter or calendar.
 * Failures that ICU reports come back as an empty string, false or no date, never as an exception.
 */
#include "Support/LocalDates.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <tuple>

namespace orvane {

namespace {

/// ICU counts in milliseconds since 1970.
UDate udate(Date date) {
    return date.unixSeconds() * 1000.0;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::Locale localeNamed(const std::string& name) {
    // An empty name takes ICU's process default. A value made by user() does not come this way,
    // since localeOfEnvironment() falls back to "en_US_POSIX" and so never returns an empty name.
    if (name.empty()) return icu::Locale::getDefault();
    return icu::Locale::createCanonical(name.c_str());
}

std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& name) {
    if (name.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
    // For an unknown name ICU returns its unknown zone, which behaves as GMT, rather than null.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(name)));
}

icu::DateFormat::EStyle icuStyle(LocalDates::Style style) {
    switch (style) {
        case LocalDates::Style::none:
            return icu::DateFormat::kNone;
        case LocalDates::Style::shortStyle:
            return icu::DateFormat::kShort;
        case LocalDates::Style::mediumStyle:
            return icu::DateFormat::kMedium;
    }
    return icu::DateFormat::kNone;
}

/// "en_GB.UTF-8" or "de_DE@euro" as ICU names it; "C" and "POSIX" are the POSIX locale.
std::string localeOfEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so the next one decides.
        if (!value || !*value) continue;
        std::string name(value);
        if (auto end = name.find_first_of(".@"); end != std::string::npos) name.resize(end);
        if (name == "C" || name == "POSIX" || name.empty()) return "en_US_POSIX";
        return name;
    }
    return "en_US_POSIX";
}

}  // namespace

LocalDates LocalDates::user() {
    LocalDates dates;
    dates.locale = localeOfEnvironment();
    return dates;
}

std::string LocalDates::format(Date date, Style dateStyle, Style timeStyle) const {
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icuStyle(dateStyle), icuStyle(timeStyle), localeNamed(locale)));
    if (!formatter) return {};
    // The formatter takes ownership of the zone, hence the release.
    formatter->adoptTimeZone(zoneNamed(timeZone).release());
    icu::UnicodeString text;
    formatter->format(udate(date), text);
    return utf8(text);
}

std::string LocalDates::format(Date date, std::string_view pattern) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(unicode(pattern), localeNamed(locale), status);
    if (U_FAILURE(status)) return {};
    formatter.adoptTimeZone(zoneNamed(timeZone).release());
    icu::UnicodeString text;
    formatter.format(udate(date), text);
    return utf8(text);
}

bool LocalDates::sameDay(Date a, Date b) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(zoneNamed(timeZone).release(), localeNamed(locale), status));
    if (U_FAILURE(status)) return false;
    auto day = [&](Date date) {
        calendar->setTime(udate(date), status);
        // Day of year alone would match across years, and the year alone across eras. Both dates
        // use the same calendar, so the fields must be read before the next setTime().
        return std::tuple(calendar->get(UCAL_ERA, status), calendar->get(UCAL_YEAR, status),
                          calendar->get(UCAL_DAY_OF_YEAR, status));
    };
    const auto first = day(a);
    const auto second = day(b);
    // ICU calls do nothing once the status holds an error, so one check here covers both dates.
    return U_SUCCESS(status) && first == second;
}

std::optional<Date> LocalDates::parseUTC(std::string_view text, std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(unicode(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    // Strict parsing refuses month 13 instead of rolling it over into the next January.
    formatter.setLenient(false);
    const icu::UnicodeString source = unicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = formatter.parse(source, position);
    // parse() can succeed on a leading part: with "yyyyMMdd-HHmmss", "20261219-170405x" stops at
    // index 15 of 16 and is refused here.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    return Date{parsed / 1000.0 - Date::unixSecondsOfReferenceDate};
}

}  // namespace orvane
