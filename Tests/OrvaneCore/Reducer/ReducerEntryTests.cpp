/*
 * Tests what the reducer's entry does around the rules: it normalises the state, repairs, cuts or
 * refuses incoming text, refuses wild geometry, and sends each command to a rule or passes it
 * through. Further tests cover the effect filters, the frozen checkpoint, learned window sizes and
 * voice words. Most tests build a fresh sample state, run one or more commands, and compare the
 * resulting state with another sample or the effects with a short text from describe(). The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "Codec/JSONCodec.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::describe;
using testing::hsplit;
using testing::leaf;
using testing::observed;
using testing::StateBuilder;

// Built anew on each call, so a test can change its own copy and still compare with an untouched
// one. Other tests rely on its layout: window 1 alone in A, windows 2 and 3 as tabs in B beside
// it, window 4 on the second display under the other workspace.
OrvaneState entrySample() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3})))
        .tree("W2", "D2", leaf("C", {4}))
        .windows("W1", "D1", {1, 2, 3})
        .windows("W2", "D2", {4})
        .build();
}

// Turns either outcome into text, so a failed comparison prints the error itself instead of a bare
// false.
std::string messageOf(const ReduceResult& result) {
    return result.ok() ? "(success)" : errorDescription(result.error());
}

TEST(ReducerEntry, APassedThroughCommandReturnsTheNormalisedState) {
    OrvaneState state = entrySample();
    // Two flaws for the entry to mend: a pin for a display that does not exist, and a window
    // record that disagrees with the tree holding the window.
    state.pinnedDisplayUUIDs.insert("GONE");
    state.windows.at(1).displayUUID = "D2";  // its tree is on D1
    auto result = checkedReduce(state, commands::Ping{});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->effects.empty());
    // The untouched sample is the expected result: the stray pin is gone and window 1 is back on
    // D1, so the tree wins over the record.
    OrvaneState expected = entrySample();
    EXPECT_EQ(result->state, expected);
}

TEST(ReducerEntry, AFailureCarriesNoState) {
    const OrvaneState state = entrySample();
    // The text is nothing but white space, so trimming leaves it empty and the rule refuses it.
    auto result = checkedReduce(state, commands::SetVoiceWord{" \n", {}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), StateError(stateErrors::InvalidArgument{"A voice word needs text"}));
    // The input is compared with a fresh sample to show that a refused command did not change it.
    EXPECT_EQ(state, entrySample());
}

// Titles the platform observes are arbitrary bytes: they enter the model repaired, so the
// state can still be saved.
TEST(ReducerEntry, TextThatIsNotUTF8IsRepairedBeforeItEntersTheModel) {
    const OrvaneState state = entrySample();
    std::vector<WindowRecord> windows = observed(state);
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but the string ends right after it, so
    // one U+FFFD takes its place.
    windows[0].title = "caf\xE9";
    auto synced = StateReducer::syncObserved(state, state.displays, windows, {});
    ASSERT_TRUE(synced.ok()) << messageOf(synced);
    EXPECT_EQ(synced->state.windows.at(windows[0].id).title, "caf\uFFFD");
    // The reason for the repair: the state holding this title must still encode.
    EXPECT_TRUE(encodeJSON(synced->state).ok());

    // A name sent by a command is repaired in the same way and not refused; 0xC0 does not occur in
    // valid UTF-8.
    auto renamed = StateReducer::reduce(state, commands::RenameWorkspace{"W1", "Desk \xC0"});
    ASSERT_TRUE(renamed.ok()) << messageOf(renamed);
    EXPECT_EQ(renamed->state.workspaces[0].name, "Desk \uFFFD");
}

// What the desktop shows is the platform's and is cut to the bound, on a character's
// boundary, so that the model keeps following it; what a client asks to store is refused.
TEST(ReducerEntry, OverLongObservedTextsAreCutAndOtherTextsRefused) {
    const OrvaneState state = entrySample();
    std::vector<WindowRecord> windows = observed(state);
    // The two accented letters take two bytes each, so this is 1001 characters in 1003 bytes.
    // Cutting to 1000 characters drops one whole letter and leaves 1001 bytes, which shows that
    // the bound on titles counts characters.
    windows[0].title = std::string(999, 'x') + "\u00e9\u00e9";  // 1001 characters
    // 5001 bytes. The path bound counts bytes and includes the leading slash, hence the
    // maxPathTextBytes - 1 letters expected below.
    windows[0].documentPath = "/" + std::string(5000, 'd');
    windows[1].title = std::string(4000, 'a') + "\xC0";  // repaired, then cut
    auto synced = StateReducer::syncObserved(state, state.displays, windows, {});
    ASSERT_TRUE(synced.ok()) << messageOf(synced);
    const WindowRecord& first = synced->state.windows.at(windows[0].id);
    EXPECT_EQ(first.title, std::string(999, 'x') + "\u00e9");
    EXPECT_EQ(first.documentPath, "/" + std::string(maxPathTextBytes - 1, 'd'));
    // The replacement character stood at position 4001 and falls away with the cut, so just the
    // first 1000 letters are left.
    EXPECT_EQ(synced->state.windows.at(windows[1].id).title, std::string(1000, 'a'));

    // One character over the bound in a command's own text gives an error that names the field,
    // where an observed title would have been cut.
    auto refused =
        StateReducer::reduce(state, commands::PinApp{"com.example", std::string(1001, 'n'), "W1"});
    EXPECT_EQ(messageOf(refused), "Field \"appName\" is longer than 1000 characters.");
    // Exactly 1000 characters are accepted, so the bound is inclusive.
    EXPECT_EQ(
        messageOf(StateReducer::reduce(state, commands::CreateWorkspace{std::string(1000, 'n')})),
        "(success)");
}

// Geometry beyond ten million points would give infinite frames, after which no state could
// be encoded: commands carrying it are refused, whichever way they were built. What sane
// commands give is always read back.
TEST(ReducerEntry, GeometryOutsideTenMillionPointsIsRefused) {
    const OrvaneState state = entrySample();
    // Works on a copy of the displays. The visible frame gets x for both coordinates and 1e7 for
    // both lengths, so with x at 1e7 its far edge lies at 2e7. That case is accepted below: the
    // limit holds for each number by itself, not for their sums.
    auto withDisplayX = [&](double x) {
        std::vector<DisplayInfo> displays = state.displays;
        displays[0].frame.x = x;
        displays[0].visibleFrame = Rect{x, x, 1e7, 1e7};
        return displays;
    };
    std::vector<WindowRecord> windows = observed(state);
    std::vector<WindowRecord> nanWindows = windows;
    // Comparisons such as < and > are false for NaN, so a check that only asks whether a value is
    // too large would let this through.
    nanWindows[0].frame.height = std::nan("");
    std::vector<WindowRecord> limitedWindows = windows;
    // Finite, but near the largest double, so that doubling it would already overflow. Limits
    // learned for a window are held to the same bound as its frame.
    limitedWindows[0].sizeConstraints =
        SizeConstraints{std::nullopt, std::nullopt, 1.7e308, std::nullopt};

    // One row of the table: a name for the failure trace, the command, and whether the entry must
    // refuse it.
    struct Case {
        const char* name;
        OrvaneCommand command;
        bool refused;
    };
    const Case cases[] = {
        {"a display at 1.7e308", commands::SyncLiveSnapshot{withDisplayX(1.7e308), windows}, true},
        {"a display at the limit", commands::SyncLiveSnapshot{withDisplayX(1e7), windows}, false},
        {"a window with no height", commands::SyncLiveSnapshot{state.displays, nanWindows}, true},
        {"a huge learned limit", commands::SyncLiveSnapshot{state.displays, limitedWindows}, true},
        {"a new display set far away", commands::CompleteTopologyChange{withDisplayX(2e7)}, true},
        {"a resize to infinity",
         commands::HandleNativeWindowResize{
             1, Rect{0, 0, std::numeric_limits<double>::infinity(), 10}},
         true},
        {"a centred stage too wide", commands::ResizeCenteredPane{"D1", 1e8, 500}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same unchanged state, so the order of the rows does not
        // matter.
        auto result = StateReducer::reduce(state, c.command);
        if (c.refused) {
            // One message serves the refused cases, whichever field was out of range.
            EXPECT_EQ(
                messageOf(result),
                "A coordinate or length of the command is not a number within ±10000000 points.");
        } else {
            ASSERT_TRUE(result.ok()) << messageOf(result);
            // An accepted command must give a state that survives a round trip: encoded, decoded
            // and equal to the original. An infinite frame would already fail at the encoding.
            auto text = encodeJSON(result->state);
            ASSERT_TRUE(text.ok());
            auto back = decodeJSON<OrvaneState>(*text);
            ASSERT_TRUE(back.ok()) << back.error().description();
            EXPECT_EQ(*back, result->state);
        }
    }
}

template <class Command>
bool isOneOf(const std::set<std::string_view>& names) {
    // The name is a static member of the command type, so no instance is needed, and string views
    // compare by their text.
    return names.count(Command::caseName) > 0;
}

// Every case, default-constructed, through the entry: the 29 cases the daemon answers
// itself pass through; the cases whose rules are not part of the reducer yet answer a
// clear error; the rest have rules of their own, tested elsewhere.
TEST(ReducerEntry, EveryCommandPassesThroughFailsClearlyOrHasARule) {
    // These commands must come back with no effects and an unchanged state. A new command has to
    // be added to one of the five lists, or the test fails.
    const std::set<std::string_view> passedThrough{"ping",
                                                   "getState",
                                                   "loadWorkspace",
                                                   "listSavedWorkspaces",
                                                   "listLayoutHistory",
                                                   "restoreLayoutHistory",
                                                   "snapshotLayoutHistory",
                                                   "audit",
                                                   "swipeWorkspace",
                                                   "toggleOverview",
                                                   "captureScreenshot",
                                                   "previewTabDrop",
                                                   "openCentred",
                                                   "floatApp",
                                                   "showAppPins",
                                                   "showSettings",
                                                   "arrange",
                                                   "openItem",
                                                   "voiceText",
                                                   "voiceUndo",
                                                   "showVoiceWords",
                                                   "launchApp",
                                                   "showPalette",
                                                   "showAddTab",
                                                   "simulateFourFingerTap",
                                                   "dumpSwipePreviews",
                                                   "recordScreen",
                                                   "voiceRecord",
                                                   "voiceBench"};
    const std::set<std::string_view> withRules{
        "beginTopologyChange", "retileActiveDisplay",    "observeWindowSize",
        "setVoiceWord",        "removeVoiceWord",        "pinDisplay",
        "setAppFloating",      "setFloatingPutAway",     "moveFloatingContainer",
        "expectCentring",      "cancelExpectedCentring", "expectTab",
        "cancelExpectedTab",   "saveWorkspace"};
    const std::set<std::string_view> workspaceFocusAndTabRules{
        "switchWorkspace", "createWorkspace",  "renameWorkspace",   "deleteWorkspace",
        "moveWindow",      "pinWindow",        "setWindowFloating", "focusChanged",
        "focusWindow",     "selectTab",        "cycleTab",          "reorderTab",
        "moveTabToPane",   "moveTabToDisplay", "closeTab",          "restoreMinimized",
        "pinApp",          "unpinApp"};
    const std::set<std::string_view> paneAndDisplayRules{"tileWindow",
                                                         "tabWindow",
                                                         "splitPaneWithWindow",
                                                         "resizePane",
                                                         "handleNativeWindowResize",
                                                         "toggleZoomPane",
                                                         "toggleCenterPane",
                                                         "resizeCenteredPane",
                                                         "setDisplayMode",
                                                         "tidyAllDisplays",
                                                         "applyArrangement"};
    // Kept apart from the other rules because their default-constructed commands have a result
    // worth checking.
    const std::set<std::string_view> liveSyncRules{"syncLiveSnapshot", "completeTopologyChange"};
    // A set drops duplicates silently, so a name written twice would show up here as a shortage.
    ASSERT_EQ(passedThrough.size(), 29u);
    const OrvaneState state = entrySample();
    int passed = 0;
    // Calls the inner lambda once for each alternative of the command variant, in order, through a
    // fold over the comma operator. The inner lambda is needed because a failed ASSERT returns
    // from the function it is in: it leaves the check of one command and the others still run.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using Command = std::variant_alternative_t<I, OrvaneCommand>;
                const std::string_view name = Command::caseName;
                auto result = checkedReduce(state, OrvaneCommand(Command{}));
                if (isOneOf<Command>(passedThrough)) {
                    ++passed;
                    ASSERT_TRUE(result.ok()) << name;
                    EXPECT_TRUE(result->effects.empty()) << name;
                    // Equality with the input holds because the sample is already normalised.
                    EXPECT_EQ(result->state, state) << name;
                } else if (isOneOf<Command>(liveSyncRules)) {
                    // An empty observation and an empty display list change nothing.
                    ASSERT_TRUE(result.ok()) << name;
                    EXPECT_TRUE(result->effects.empty()) << name;
                    EXPECT_EQ(result->state, state) << name;
                } else if (!isOneOf<Command>(withRules) &&
                           !isOneOf<Command>(workspaceFocusAndTabRules) &&
                           !isOneOf<Command>(paneAndDisplayRules)) {
                    // Commands with rules of their own are not checked for a result here, just for
                    // being listed; one that is in no list ends up on this line.
                    ADD_FAILURE() << name << " is in no list of rules";
                }
            }(),
            ...);
    }
    (std::make_index_sequence<std::variant_size_v<OrvaneCommand>>{});
    // Counts the commands that matched, so a misspelt name in the first list makes this fall below
    // 29.
    EXPECT_EQ(passed, 29);
    // The four lists of rules hold 14 + 18 + 11 + 2 = 45 names, which is 74 less the 29 passed
    // through. The totals are written out, so a new command means changing them along with its
    // list.
    EXPECT_EQ(74 - 29, static_cast<int>(withRules.size() + workspaceFocusAndTabRules.size() +
                                        paneAndDisplayRules.size() + liveSyncRules.size()));
}

TEST(ReducerEntry, BeginTopologyChangeFreezesTheCheckpoint) {
    // Beginning the change only sets the flag. It asks for no effects, not even a checkpoint.
    auto frozen = checkedReduce(entrySample(), commands::BeginTopologyChange{});
    ASSERT_TRUE(frozen.ok());
    EXPECT_TRUE(frozen->state.checkpointFrozen);
    EXPECT_TRUE(frozen->effects.empty());
    // The word is stored although the checkpoint is frozen, but the checkpoint effect that
    // normally follows is held back.
    auto taught = checkedReduce(frozen->state, commands::SetVoiceWord{"Kestrel", {}});
    ASSERT_TRUE(taught.ok());
    EXPECT_EQ(taught->state.voiceWords().size(), 1u);
    EXPECT_TRUE(taught->effects.empty());
}

TEST(ReducerEntry, EffectsAimedAtAwayWindowsAreDropped) {
    OrvaneState state = entrySample();
    // Windows 3 and 2 are made away in two different ways, minimised and in full screen, and the
    // filter treats both alike.
    state.windows.at(3).setMinimized(true);
    state.windows.at(2).setInUserFullScreen(true);
    StateReducer::Effects effects{effects::SetWindowFrame{3, Rect{}},
                                  effects::SetWindowFrame{1, Rect{}},
                                  effects::FocusWindow{3},
                                  effects::ParkWindows{{1, 3}},
                                  effects::UnparkWindows{{2, 3}},
                                  effects::RenderTabBars{},
                                  effects::CloseWindow{3},
                                  effects::PersistCheckpoint{}};
    // The frame and focus for window 3 go, and parking is trimmed to window 1. Unparking named
    // just the two away windows, so the whole effect goes. Closing window 3 stays, as do the tab
    // bars and the checkpoint.
    EXPECT_EQ(describe(StateReducer::sparingAway(effects, state)),
              "frame1(0,0,0,0) park[1] bars[] close3 checkpoint");
    // With no window away the list comes back equal to what went in.
    EXPECT_EQ(StateReducer::sparingAway(effects, entrySample()), effects);
}

TEST(ReducerEntry, EffectFiltersOfNestedRules) {
    // The checkpoint and the focus each appear twice, to show that a filter removes each
    // occurrence and keeps the rest in order.
    StateReducer::Effects effects{effects::FocusWindow{1}, effects::PersistCheckpoint{},
                                  effects::ParkWindows{{2}}, effects::FocusWindow{3},
                                  effects::PersistCheckpoint{}};
    EXPECT_EQ(describe(StateReducer::withoutFocusEffects(effects)),
              "checkpoint park[2] checkpoint");
    EXPECT_EQ(describe(StateReducer::withoutCheckpoints(effects)), "focus1 park[2] focus3");
    OrvaneState frozen = entrySample();
    StateReducer::Effects appended;
    // The state is not frozen yet at this first call, despite its name, so a checkpoint is added.
    // The second call, after the flag is set, adds nothing, which leaves one.
    StateReducer::appendCheckpoint(frozen, appended);
    frozen.checkpointFrozen = true;
    StateReducer::appendCheckpoint(frozen, appended);
    EXPECT_EQ(describe(appended), "checkpoint");
}

TEST(ReducerEntry, FrozenDisplaysAreLaidOutFromTheirHome) {
    // D2 has a tree in both workspaces and is frozen to W2. Its layout must come from B, and
    // window 2 in the other tree must not appear in the effects.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D1", leaf("A", {1}))
                            .tree("W1", "D2", leaf("HIDDEN", {2}))
                            .tree("W2", "D2", leaf("B", {3, 4}, 1))
                            .windows("W1", "D1", {1})
                            .windows("W1", "D2", {2})
                            .windows("W2", "D2", {3, 4})
                            .frozen("D2", "W2")
                            .build();
    auto result = checkedReduce(state, commands::RetileActiveDisplay{});
    ASSERT_TRUE(result.ok());
    // Window 1 is alone in its pane and fills the 1000 by 775 area. Window 4 is the selected tab
    // of B: it sits 4 points in from the left, right and bottom and 34 from the top, so it is 1000
    // - 8 = 992 wide and 775 - 38 = 737 high. The tab behind it, window 3, is parked.
    EXPECT_EQ(describe(result->effects),
              "unpark[1,4] frame1(0,25,1000,775) frame4(1004,59,992,737) park[3] bars[B:1/2]");
    EXPECT_EQ(result->state.frozenHomeWorkspaceIDs().at("D2"), "W2");
}

TEST(ReducerEntry, LiveSyncGoesThroughTheSyncRule) {
    // The pending closures reach the rule: windows held back are not closed.
    StateReducer::PendingClosures all;
    // Binding to the data member keeps the temporary state alive for the whole loop; a getter
    // returning a reference would not.
    for (const auto& [id, record] : entrySample().windows) all.insert(id);
    auto held = StateReducer::syncObserved(entrySample(), entrySample().displays, {}, all);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(held->state.windows, entrySample().windows);
    // The same empty observation without pending closures removes the windows. The displays are
    // given here, so the empty window list counts as a real observation.
    auto closed = StateReducer::syncObserved(entrySample(), entrySample().displays, {}, {});
    ASSERT_TRUE(closed.ok());
    EXPECT_TRUE(closed->state.windows.empty());
}

TEST(ObserveWindowSize, LearnsLimitsAndLaysTheDisplayOutAgain) {
    const OrvaneState state = entrySample();
    // The requested frame comes first and the actual one second; swapped, the test would describe
    // a window that shrank.
    auto observe = [](const OrvaneState& s, uint32_t id, Rect requested, Rect actual) {
        return checkedReduce(s, commands::ObserveWindowSize{id, requested, actual});
    };
    // Unknown window; a size that fills a display (within 2 points): nothing learned.
    for (auto result : {observe(state, 99, Rect{0, 0, 300, 300}, Rect{0, 0, 600, 300}),
                        observe(state, 1, Rect{0, 0, 300, 300}, Rect{0, 0, 1001.9, 798.1})}) {
        // The second case is 1.9 points off the display's 1000 by 800 in each direction, just
        // inside the tolerance.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, state);
        EXPECT_TRUE(result->effects.empty());
    }
    // Window 1 stays 594 wide when asked for 495: a minimum width, and the split bends.
    auto learned = observe(state, 1, Rect{0, 25, 495, 775}, Rect{0, 25, 594, 775});
    ASSERT_TRUE(learned.ok());
    // Only the width differed from the request, so a minimum width is stored and the other three
    // limits stay unset.
    EXPECT_EQ(learned->state.windows.at(1).sizeConstraints, (SizeConstraints{594.0, {}, {}, {}}));
    // An even split gives each side 495 of the 1000 points, which leaves a gap of 10. With window
    // 1 held at 594, pane B starts at 604; its window sits 4 points in, at 608, and is 1000 - 604
    // - 8 = 388 wide.
    EXPECT_EQ(describe(learned->effects),
              "frame2(608,59,388,737) frame1(0,25,594,775) bars[B:0/2] checkpoint");
    // The same observation again teaches nothing new: no effects at all.
    auto again = observe(learned->state, 1, Rect{0, 25, 495, 775}, Rect{0, 25, 594, 775});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->effects.empty());
    // While the checkpoint is frozen the relayout comes without a checkpoint.
    OrvaneState frozen = state;
    frozen.checkpointFrozen = true;
    auto quiet = observe(frozen, 1, Rect{0, 25, 495, 775}, Rect{0, 25, 594, 775});
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(describe(quiet->effects), "frame2(608,59,388,737) frame1(0,25,594,775) bars[B:0/2]");
}

TEST(VoiceWords, SetTrimsFiltersAndReplacesInPlace) {
    auto set = [](const OrvaneState& s, std::string text, std::vector<std::string> heardAs) {
        return checkedReduce(s, commands::SetVoiceWord{std::move(text), std::move(heardAs)});
    };
    OrvaneState state = entrySample();
    auto first = set(state, "  Kestrel\n", {"kestrel", "", "  ", " castrel ", "castrel"});
    ASSERT_TRUE(first.ok());
    // The word is trimmed. Of the variants, "kestrel" goes because it differs from the word only
    // in casing, and the blank ones go too. The trimmed "castrel" stays beside its twin, so
    // duplicates are not merged.
    EXPECT_EQ(first->state.voiceWords(),
              (std::vector<VoiceWord>{{"Kestrel", {"castrel", "castrel"}}}));
    EXPECT_EQ(describe(first->effects), "checkpoint");

    auto second = set(first->state, "Osprey", {});
    auto same = set(second->state, "Kestrel", {"castrel", "castrel"});
    ASSERT_TRUE(same.ok());
    // Storing exactly what is already there asks for no checkpoint.
    EXPECT_TRUE(same->effects.empty());

    // The word is matched without regard to casing. The new spelling and variants replace the old
    // entry whole, and it keeps its place before Osprey.
    auto replaced = set(second->state, "KESTREL", {"kes troll"});
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced->state.voiceWords(),
              (std::vector<VoiceWord>{{"KESTREL", {"kes troll"}}, {"Osprey", {}}}));

    // Blank text is refused even when a usable variant comes with it.
    EXPECT_EQ(messageOf(set(state, "\t ", {"x"})), "A voice word needs text");
}

TEST(VoiceWords, RemoveMatchesAnyCasingAndStoresAnEmptyListAbsent) {
    OrvaneState state = entrySample();
    // Set directly on the state, because SetVoiceWord would have replaced the first spelling
    // instead of adding a second.
    state.setVoiceWords({{"Kestrel", {}}, {"KESTREL", {"k"}}, {"Osprey", {}}});
    auto removed = checkedReduce(state, commands::RemoveVoiceWord{" kestrel "});
    ASSERT_TRUE(removed.ok());
    // The word is trimmed before matching, and both spellings go, not just the first one found.
    EXPECT_EQ(removed->state.voiceWords(), (std::vector<VoiceWord>{{"Osprey", {}}}));
    EXPECT_EQ(describe(removed->effects), "checkpoint");

    // Removing an unknown word succeeds and changes nothing, so no checkpoint is asked for.
    auto missing = checkedReduce(removed->state, commands::RemoveVoiceWord{"Falcon"});
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing->state, removed->state);
    EXPECT_TRUE(missing->effects.empty());

    auto last = checkedReduce(removed->state, commands::RemoveVoiceWord{"osprey"});
    ASSERT_TRUE(last.ok());
    // When the last word goes, the optional itself is cleared. One holding an empty list would not
    // equal nullopt, and two states without words could then compare as different.
    EXPECT_EQ(last->state.words, std::nullopt);
}

}  // namespace
}  // namespace orvane
