/*
 * Supplies the number words that workspace matching relies on and the message of whichever error a
 * `StepsError` holds.
 */
#include "Voice/VoicePlan.h"

namespace orvane {

static_assert(VoicePlan::allActions.size() == voicePlanActionRawValues.size());
// Only the length and the last action are checked, so swapped entries would still compile.
static_assert(VoicePlan::allActions.back() == VoicePlan::Action::unknown);

const std::string& VoicePlan::StepsError::description() const {
    return std::visit([](const auto& error) -> const std::string& { return error.message; },
                      reason);
}

const std::map<std::string, int, std::less<>>& VoicePlan::numberWords() {
    static const std::map<std::string, int, std::less<>> words{
        {"one", 1}, {"two", 2},   {"three", 3}, {"four", 4}, {"five", 5},
        {"six", 6}, {"seven", 7}, {"eight", 8}, {"nine", 9}};
    return words;
}

}  // namespace orvane
