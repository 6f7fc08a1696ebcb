/*
 * Renders recognised gesture events as short text. A visitor picks the wording from the
 * alternative the variant holds, and the list overload calls it for each event and joins the
 * results.
 */
#include "Gestures/FourFingerEvent.h"

#include <charconv>

#include "Support/Overloaded.h"

namespace orvane {

namespace {

/// The shortest text that reads back as the same float.
std::string formatShortest(float value) {
    char buffer[32];
    // The conversion writes no terminating zero, so the string is built from the range up to the
    // returned end.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("nan");
}

}  // namespace

std::string describe(const FourFingerEvent& event) {
    using namespace four_finger;
    // There is no catch-all handler: a new alternative in the variant fails to compile until it
    // gets its text here.
    return std::visit(Overloaded{
                          [](const HorizontalBegan& e) {
                              return "horizontalBegan(travel: " + formatShortest(e.travel) + ")";
                          },
                          [](const HorizontalChanged& e) {
                              return "horizontalChanged(travel: " + formatShortest(e.travel) + ")";
                          },
                          [](const HorizontalEnded& e) {
                              return "horizontalEnded(travel: " + formatShortest(e.travel) +
                                     ", velocity: " + formatShortest(e.velocity) + ")";
                          },
                          [](const Contact&) { return std::string("contact"); },
                          [](const SwipeUp&) { return std::string("swipeUp"); },
                          [](const SwipeDown&) { return std::string("swipeDown"); },
                          [](const Tap&) { return std::string("tap"); },
                          [](const Cancelled&) { return std::string("cancelled"); },
                      },
                      event);
}

std::string describe(const std::vector<FourFingerEvent>& events) {
    std::string text;
    for (const FourFingerEvent& event : events) {
        // The separator goes in front of each event but the first, which works because no
        // description is empty.
        if (!text.empty()) text += ", ";
        text += describe(event);
    }
    return text;
}

}  // namespace orvane
