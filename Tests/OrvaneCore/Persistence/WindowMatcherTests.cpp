/*
 * Checks how saved window slots are paired with the windows now open. Small builders make slots
 * and live windows that differ only in what the matching looks at, and each result is flattened
 * into one short string, so a whole table of situations can be compared at a glance. The last test
 * covers the other direction, in which fingerprints are taken from live windows, and shows the
 * rank that a slot later carries as its ordinal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Persistence/WindowMatcher.h"

namespace orvane {
namespace {

// Two apps are enough, because a slot is only ever paired with a window of its own app, even when
// the saved window number now belongs to another one.
const std::string mail = "com.example.mail";
const std::string notes = "com.example.notes";

/// A saved slot; its workspace field carries a label that names it in the expectations.
SavedWindowSlot slot(std::string label, const std::string& bundleID, std::string title,
                     int64_t ordinal, std::optional<uint32_t> windowID = std::nullopt,
                     std::optional<std::string> documentPath = std::nullopt) {
    SavedWindowSlot saved;
    saved.fingerprint =
        WindowFingerprint{bundleID, std::move(documentPath), std::move(title), ordinal};
    saved.displayUUID = "D1";
    // The labels differ from the "W1" of the live windows, so these cases also show that a pair
    // does not need equal workspaces.
    saved.workspaceID = std::move(label);
    saved.windowID = windowID;
    return saved;
}

WindowRecord live(uint32_t id, const std::string& bundleID, std::string title,
                  std::optional<std::string> documentPath = std::nullopt) {
    // Everything but number, app, title and document is the same for all windows, so a different
    // outcome can only come from those four or from the order of the windows.
    return WindowRecord::make(id, 500, bundleID, "App", std::move(title), std::move(documentPath),
                              Rect{0, 25, 400, 300}, "D1", "W1", false, false, WindowKind::document,
                              std::nullopt);
}

/// "a=480 b=501 c?": the matched slots with their windows in result order, then the
/// unmatched ones.
std::string outcome(const WindowMatcher::MatchResult& result) {
    std::string text;
    // Puts a space only between parts, so a result without slots gives an empty string. Live
    // windows that no slot claimed do not appear at all.
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const auto& match : result.matched)
        add(match.slot.workspaceID + "=" + std::to_string(match.windowID));
    for (const auto& unmatched : result.unmatchedSlots) add(unmatched.workspaceID + "?");
    return text;
}

struct MatchCase {
    const char* what;
    std::vector<SavedWindowSlot> slots;
    std::vector<WindowRecord> windows;
    // Written in the form that outcome produces, including the order of the pairs.
    const char* expected;
};

// Evidence is weighed over all slots before weaker evidence is tried. With slots a (rank 0,
// "Alpha") and b (rank 1, "Beta") and windows 10 "Beta" and 11 "Gamma", rank alone would give 10
// to a. The title gives it to b first, and a gets 11, the window left over. Pairs made by saved
// number lead the result; the others follow in slot order, which is why this case reads "a=11
// b=10".
TEST(WindowMatcher, MatchesStrongestEvidenceFirstOverAllSlots) {
    // Ordinals such as 5 and 7 lie beyond the rank of any window in their case, so rank cannot
    // decide there. A slot without better evidence takes the free window of its app with the
    // lowest number. Many cases therefore put a decoy at the lower number: in the prefix case 30
    // "Outbox" would win if "Inbox" did not match 31 "Inbox (3 unread)". The cases with empty
    // titles work the other way round and expect the decoy.
    const std::vector<MatchCase> cases = {
        {"no slots", {}, {live(1, mail, "Inbox")}, ""},
        {"no live windows", {slot("a", mail, "Inbox", 0), slot("b", mail, "Sent", 1)}, {}, "a? b?"},
        {"pass 1 pairs come first",
         {slot("a", mail, "Draft", 0), slot("b", mail, "Inbox", 1, 5)},
         {live(5, mail, "Inbox"), live(6, mail, "Draft")},
         "b=5 a=6"},
        {"a saved number now of another app falls through to the slot's own app",
         {slot("a", mail, "Inbox", 1, 7)},
         {live(7, notes, "Inbox"), live(9, mail, "Elsewhere")},
         "a=9"},
        {"one saved number fills only the first slot carrying it",
         {slot("a", mail, "One", 5, 5), slot("b", mail, "Two", 5, 5)},
         {live(5, mail, "Zed"), live(6, mail, "Other")},
         "a=5 b=6"},
        {"a later slot's title beats an earlier slot's rank",
         {slot("a", mail, "Alpha", 0), slot("b", mail, "Beta", 1)},
         {live(10, mail, "Beta"), live(11, mail, "Gamma")},
         "a=11 b=10"},
        {"the document wins over the title",
         {slot("a", notes, "Plan", 7, std::nullopt, "/docs/a.txt")},
         {live(50, notes, "Plan", "/docs/b.txt"), live(51, notes, "Other", "/docs/a.txt")},
         "a=51"},
        {"canonically equivalent documents and titles are equal",
         {slot("a", notes, "Cafe\u0301", 7, std::nullopt, "/docs/Cafe\u0301.txt"),
          slot("b", notes, "R\u00e9sum\u00e9", 7)},
         {live(80, notes, "Other"), live(81, notes, "Other", "/docs/Caf\u00e9.txt"),
          live(82, notes, "RE\u0301SUME\u0301")},
         "a=81 b=82"},
        {"two absent documents are no match",
         {slot("a", notes, "Plan", 7)},
         {live(60, notes, "Other"), live(61, notes, "Plan", "/docs/x.txt")},
         "a=61"},
        {"a saved document and a window without one can still match by title",
         {slot("a", notes, "Notes", 7, std::nullopt, "/docs/a.txt")},
         {live(70, notes, "Other", "/docs/b.txt"), live(71, notes, "Notes")},
         "a=71"},
        {"titles are trimmed and lower-cased",
         {slot("a", notes, "  Report.pdf  ", 7), slot("b", notes, "\n\xC3\x89T\xC3\x89\t", 7)},
         {live(20, notes, "Other"), live(21, notes, "report.PDF"),
          live(22, notes, "\xC3\xA9t\xC3\xA9")},
         "a=21 b=22"},
        {"the live title begins with the saved one",
         {slot("a", mail, "Inbox", 7)},
         {live(30, mail, "Outbox"), live(31, mail, "Inbox (3 unread)")},
         "a=31"},
        {"the saved title begins with the live one",
         {slot("a", mail, "Inbox (3 unread)", 7)},
         {live(30, mail, "Outbox"), live(31, mail, "Inbox")},
         "a=31"},
        {"an empty saved title matches no empty live title by title",
         {slot("a", mail, "   ", 7)},
         {live(30, mail, "Anything"), live(31, mail, "")},
         "a=30"},
        {"an empty live title is no prefix of a saved one",
         {slot("a", mail, "Mail", 7)},
         {live(30, mail, "Other"), live(31, mail, "")},
         "a=30"},
        {"ranks by live window number, not pool order",
         {slot("a", mail, "Alpha", 0), slot("b", mail, "Beta", 1)},
         {live(501, mail, "Gamma"), live(480, mail, "Delta")},
         "a=480 b=501"},
        {"two slots, one window: the earlier pass wins",
         {slot("a", mail, "X", 5), slot("b", mail, "Y", 5)},
         {live(80, mail, "Y")},
         "b=80 a?"},
        {"two slots, one window, same pass: the earlier slot wins",
         {slot("a", mail, "X", 5), slot("b", mail, "Y", 5)},
         {live(80, mail, "Z")},
         "a=80 b?"},
        {"an app without live windows",
         {slot("a", notes, "Plan", 0), slot("b", mail, "Inbox", 0)},
         {live(90, mail, "Other")},
         "b=90 a?"},
    };
    for (const MatchCase& c : cases) {
        // The left side is a std::string, so the comparison is by content and not by pointer.
        EXPECT_EQ(outcome(WindowMatcher::match(c.slots, c.windows)), c.expected) << c.what;
    }
}

TEST(WindowMatcher, FingerprintsKeepTheRecordsTextsAndRankByWindowNumber) {
    // The windows are given out of number order on purpose, and the two apps are interleaved: 3
    // and 7 belong to mail, 5 to notes.
    const auto fingerprints = WindowMatcher::fingerprints(
        {live(7, mail, " Inbox ", "/mail/inbox"), live(3, mail, "Sent"), live(5, notes, "Plan")});
    ASSERT_EQ(fingerprints.size(), 3u);
    // The title keeps its spaces, since trimming belongs to the comparison and not to the stored
    // fingerprint. Window 7 has rank 1 because only window 3 of the same app comes before it.
    EXPECT_EQ(fingerprints.at(7), (WindowFingerprint{mail, "/mail/inbox", " Inbox ", 1}));
    EXPECT_EQ(fingerprints.at(3).ordinal, 0);
    // Ranks start again for each app. Counted over all windows, 5 would come after 3 and have rank
    // 1.
    EXPECT_EQ(fingerprints.at(5).ordinal, 0);
}

}  // namespace
}  // namespace orvane
