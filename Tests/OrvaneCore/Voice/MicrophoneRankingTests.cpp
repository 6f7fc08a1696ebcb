/*
 * Checks which microphone is picked from the connected ones. A choice that is connected wins
 * whatever its transport or the lid; failing that, the built-in one is taken with the lid open and
 * the first wired one with it closed. The system default bypasses this rule and gives no pick.
 */
#include <gtest/gtest.h>

#include "Voice/MicrophoneRanking.h"

namespace orvane {
namespace {

using T = MicrophoneTransport;
using Candidates = std::vector<MicrophoneRanking::Candidate>;

// An absent `expected` means that no microphone is picked.
struct RankingCase {
    const char* name;
    std::optional<std::string> choice;
    Candidates candidates;
    bool lidClosed;
    std::optional<std::string> expected;
};

TEST(MicrophoneRankingTests, ResolvesEveryCaseOfTheRule) {
    // The wireless one is listed first and the built-in one last, so simply taking the first
    // candidate would fail the fallback cases.
    const Candidates desk{{"A", T::wireless}, {"B", T::wired}, {"C", T::builtIn}};
    const std::vector<RankingCase> cases{
        {"system default skips the rule", "system-default", {{"C", T::builtIn}}, false, {}},
        {"chosen headset beats built-in", "A", desk, false, "A"},
        {"chosen built-in with lid closed", "C", {{"C", T::builtIn}, {"B", T::wired}}, true, "C"},
        {"disconnected choice falls back", "gone", desk, false, "C"},
        {"empty choice falls back", "", desk, true, "B"},
        {"no choice, lid open: built-in", {}, desk, false, "C"},
        {"no choice, lid closed: first wired",
         {},
         {{"C", T::builtIn}, {"B", T::wired}, {"D", T::wired}},
         true,
         "B"},
        {"lid closed, built-in and wireless: none",
         {},
         {{"C", T::builtIn}, {"A", T::wireless}},
         true,
         {}},
        {"other and wireless never automatic",
         {},
         {{"V", T::other}, {"A", T::wireless}},
         false,
         {}},
        {"two built-ins: first listed", {}, {{"C1", T::builtIn}, {"C2", T::builtIn}}, false, "C1"},
        {"empty list, no choice", {}, {}, false, {}},
        {"empty list, a choice", "A", {}, false, {}},
        {"empty list, system default", "system-default", {}, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneRanking::resolve(c.choice, c.candidates, c.lidClosed), c.expected)
            << c.name;
}

TEST(MicrophoneRankingTests, TransportNamesAreExact) {
    // Goes from transport to name and back, so a name changed on one side only is noticed.
    for (auto t : {T::builtIn, T::wired, T::wireless, T::other})
        EXPECT_EQ(microphoneTransport(rawValue(t)), t);
    // Matching neither ignores case nor trims: a capital or a trailing space gives no transport.
    EXPECT_EQ(microphoneTransport("BuiltIn"), std::nullopt);
    EXPECT_EQ(microphoneTransport("wired "), std::nullopt);
}

}  // namespace
}  // namespace orvane
