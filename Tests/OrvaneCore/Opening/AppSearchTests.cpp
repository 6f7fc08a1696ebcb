/*
 * Checks the text rules for finding an app by a typed name and the report on what was opened. A
 * query is trimmed and lowercased into a key, app paths become keys of the same form, and the best
 * match is picked by its index in the list. Terminal names pass through a similar step before
 * their bundle identifier is looked up. The report tests pin the exact JSON text and the message
 * for a total failure.
 */
#include <gtest/gtest.h>

#include "Opening/AppSearch.h"
#include "Opening/ArrangeOutcome.h"

namespace orvane {
namespace {

TEST(AppSearch, TrimsSpacesAndTabsButNotLineBreaks) {
    // Trimming covers the no-break space U+00A0 and the ideographic space U+3000 as well as ASCII
    // blanks.
    EXPECT_EQ(AppSearch::trimmedQuery(" \t\u00A0Safari\u3000 "), "Safari");
    EXPECT_EQ(AppSearch::trimmedQuery("\nSafari"), "\nSafari");
    EXPECT_EQ(AppSearch::key("ÄRGER App"), "ärger app");
}

TEST(AppSearch, CandidateKeysNeedTheExactExtension) {
    EXPECT_EQ(AppSearch::candidateKey("/Applications/Google Chrome.app", "app"), "google chrome");
    // The extension is compared with its case, although the name in front of it is lowercased.
    EXPECT_EQ(AppSearch::candidateKey("/Applications/Notes.APP", "app"), std::nullopt);
    EXPECT_EQ(AppSearch::candidateKey("/Applications/readme", "app"), std::nullopt);
}

TEST(AppSearch, ExactBeatsPrefixBeatsContains) {
    struct Case {
        std::string key;
        std::vector<std::string> candidates;
        // Index into candidates, or nullopt when nothing matches.
        std::optional<std::size_t> expected;
    };
    for (const auto& c : std::vector<Case>{
             {"notes", {"notes pro", "notes"}, 1},
             {"notes", {"my notes", "notes pro"}, 1},
             {"code", {"xcode", "vs"}, 0},
             {"code", {"vs", "safari"}, std::nullopt},
             {"", {"safari"}, std::nullopt},
             {"safari.app", {"safari"}, std::nullopt},
         }) {
        // "notes" picks index 1 in {"notes pro", "notes"}, since an exact match beats an earlier
        // prefix. An empty key matches nothing, and "safari.app" misses "safari" because the
        // candidate has to contain the key, not the reverse.
        EXPECT_EQ(AppSearch::bestCandidate(c.key, c.candidates), c.expected) << c.key;
    }
}

TEST(AppSearch, TerminalKeys) {
    EXPECT_EQ(AppSearch::terminalKey(std::nullopt), "terminal");
    EXPECT_EQ(AppSearch::terminalKey(std::string(" iTerm.app ")), "iterm");
    EXPECT_EQ(AppSearch::terminalKey(std::string("WARP")), "warp");
    EXPECT_EQ(AppSearch::terminalBundleIDs().at("iterm2"), "com.googlecode.iterm2");
    EXPECT_EQ(AppSearch::terminalBundleIDs().size(), 5u);
}

TEST(ArrangeOutcome, JSONSortsKeysLeavesOutAbsentNotesAndKeepsSlashes) {
    ArrangeOutcome outcome{"W1",
                           {{"url https://a.org/x", 42, "new Safari window", std::nullopt},
                            {"terminal ls", 7, "new Warp window", std::string("a note")}},
                           {{"app Nope", "No app named Nope"}}};
    EXPECT_EQ(outcome.json(),
              R"({"failed":[{"item":"app Nope","reason":"No app named Nope"}],"placed":[)"
              R"({"how":"new Safari window","item":"url https://a.org/x","windowID":42},)"
              R"({"how":"new Warp window","item":"terminal ls","note":"a note","windowID":7}],)"
              R"("workspace":"W1"})");
    EXPECT_EQ(ArrangeOutcome::json(ArrangeOutcome::Placed{"window 42", 42, "existing window", {}}),
              R"({"how":"existing window","item":"window 42","windowID":42})");
    // An unset workspace drops its key, while the two empty lists stay.
    EXPECT_EQ(ArrangeOutcome{}.json(), R"({"failed":[],"placed":[]})");
    EXPECT_EQ(ArrangeOutcome::nothingOpenedMessage({{"app A", "x"}, {"url u", "y"}}),
              "Nothing could be opened: app A: x; url u: y");
}

}  // namespace
}  // namespace orvane
