// How a plan's commands are carried out and reported, against a scripted request path: what
// each answer adds to the summary, which windows undo would close, and where a plan comes
// from (the grammar first, the scripted language model only when it knows no answer).

#include <gtest/gtest.h>

#include <deque>

#include "Opening/ArrangeOutcome.h"
#include "Sim/ManualRuntime.h"
#include "Sim/ScriptedLanguageModel.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/StateBuilder.h"
#include "UnavailableLanguageModel.h"
#include "Voice/VoiceCommandText.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoiceTextRequest.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using Action = VoicePlan::Action;

/// Main (active) with Mail 30 and Safari 77 and 812, and Dev, on one display.
OrvaneState desktopState() {
    // Safari has two windows here, so a plan that moves Safari becomes two commands. The tests of
    // partly refused plans rest on that.
    StateBuilder builder;
    builder.display("D").workspace("1", "Main").workspace("2", "Dev");
    auto app = [&](uint32_t id, std::string name) {
        builder.window(id, "1", "D", [&](WindowRecord& window) {
            // The bundle identifier is derived from the name, for example "com.example.Mail", so
            // both Safari windows belong to one application.
            window.appName = name;
            window.bundleID = "com.example." + name;
        });
    };
    app(30, "Mail");
    app(77, "Safari");
    app(812, "Safari");
    return builder.build();
}

VoicePlan::Item appItem(std::string name) {
    VoicePlan::Item item;
    item.value = std::move(name);
    return item;
}

GeneratedItem generatedApp(std::string name) {
    GeneratedItem item;
    item.value = std::move(name);
    return item;
}

// The desk's callbacks read these members at the time of each call, so a test can change the state
// or queue answers between two plans. The executor is declared last and so lets go of its
// callbacks before the members they use are destroyed.
struct VoiceExecutorTest : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::ScriptedLanguageModel model;
    InstalledApps installed{desktop, runtime, "/nonexistent/words"};
    InputTrace trace{"/nonexistent/trace-marker"};
    OrvaneState state = desktopState();
    /// Answers in order; an empty queue answers ok.
    std::deque<IPCResponse> answers;
    std::vector<OrvaneCommand> sent;
    std::shared_ptr<VoiceExecutor> executor;

    VoiceExecutorTest() {
        VoiceDesk desk;
        desk.state = [this] { return state; };
        desk.send = [this](const IPCRequest& request) {
            // The command is recorded whatever the answer will be, so refused steps count in this
            // list too.
            sent.push_back(request.command);
            IPCResponse response;
            response.id = request.id;
            response.ok = true;
            if (!answers.empty()) {
                // A queued answer replaces the whole response, the copied request id included.
                // Only the default answer carries the id of its request.
                response = answers.front();
                answers.pop_front();
            }
            return response;
        };
        executor = std::make_shared<VoiceExecutor>(
            desk, VoiceExecutor::Services{runtime, &model, {}, installed, trace, true});
    }

    // Without an error text the summary falls back to the word "failed".
    static IPCResponse refused(std::optional<std::string> error) {
        IPCResponse response;
        response.ok = false;
        response.error = std::move(error);
        return response;
    }
    static IPCResponse succeeded(std::optional<std::string> message = std::nullopt) {
        IPCResponse response;
        response.ok = true;
        response.message = std::move(message);
        return response;
    }
};

TEST_F(VoiceExecutorTest, RefusedStepsAddTheirTextAfterTheDescriptionAndTheRestStillRun) {
    const VoicePlan move(Action::moveApp, std::string("Dev"), std::string("Safari"));
    struct Case {
        std::optional<std::string> error;
        std::string summary;
    };
    for (const auto& [error, summary] :
         {Case{"Window 77 is gone", "Moved Safari to Dev · Window 77 is gone"},
          Case{std::nullopt, "Moved Safari to Dev · failed"}}) {
        // The first of the two moves is refused and the second goes through. That is enough for
        // the plan to count as done and to get an undo point.
        answers = {refused(error), succeeded()};
        sent.clear();
        VoiceOutcome outcome = executor->performVoice(move);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.summary, summary);
        // Both commands went out, so the refusal of window 77 did not keep window 812 from being
        // moved.
        EXPECT_EQ(sent.size(), 2u);
        ASSERT_TRUE(outcome.undo) << "moving an app can be undone";
        EXPECT_EQ(outcome.undo->snapshot.name, "Before voice command");
        EXPECT_TRUE(outcome.undo->openedWindows.empty());
    }
    // Every step refused: the first failure alone, no undo point.
    answers = {refused("first"), refused(std::nullopt)};
    // The second refusal has no text of its own, yet no "failed" is added: when nothing succeeded,
    // the summary is the first error without the description of the move.
    VoiceOutcome outcome = executor->performVoice(move);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.summary, "first");
    EXPECT_FALSE(outcome.undo);
}

TEST_F(VoiceExecutorTest, AnArrangeAnswerRecordsOnlyTheWindowsItOpenedAndItsNotesComeFirst) {
    ArrangeOutcome arranged;
    arranged.workspace = "1";
    // One window was already open and one was launched, and the launched one also has a note. This
    // single report covers the opened windows, the note and the failure.
    arranged.placed = {{"app Safari", 77, "existing window", std::nullopt},
                       {"app Notes", 900, "launched", std::string("Notes opened a panel")}};
    arranged.failed = {{"app Mail", "No app named Mail"}};
    // The report travels as JSON in the message of an ordinary successful answer; the executor has
    // to parse it back from there.
    answers = {succeeded(arranged.json())};
    VoicePlan plan(Action::arrange);
    // The panes name three apps, one on the left and two in the second pane. The summary's "3
    // windows" follows this plan and not the report, which placed only two.
    plan.panes = {VoicePlan::Pane{std::nullopt, {appItem("Safari")}, {}},
                  VoicePlan::Pane{std::nullopt, {appItem("Notes"), appItem("Mail")}, {}}};
    VoiceOutcome outcome = executor->performVoice(plan);
    ASSERT_TRUE(outcome.ok);
    // The parts are joined in a fixed order: the description, then the app that could not be
    // opened, then the note of the placed window.
    EXPECT_EQ(outcome.summary,
              "Arranged 3 windows on Main · couldn't open Mail: No app named Mail · Notes opened "
              "a panel");
    ASSERT_TRUE(outcome.undo);
    // Window 77 was there before the command, so undo must not close it. Only 900 was opened by
    // the plan.
    EXPECT_EQ(outcome.undo->openedWindows, std::vector<uint32_t>{900});

    // An answer that is no arrange report counts as done and records nothing.
    answers = {succeeded("not json")};
    outcome = executor->performVoice(plan);
    EXPECT_TRUE(outcome.ok);
    // The count of three stays without any report to read, and the undo point still exists; it
    // just has no windows to close.
    EXPECT_EQ(outcome.summary, "Arranged 3 windows on Main");
    EXPECT_TRUE(outcome.undo->openedWindows.empty());
}

TEST_F(VoiceExecutorTest, APlanThatCannotBecomeCommandsSendsNothing) {
    // The workspace name is looked up while the plan is turned into commands. The lookup fails
    // before the first request, so nothing is half done.
    VoiceOutcome outcome = executor->performVoice(
        VoicePlan(Action::moveApp, std::string("Nowhere"), std::string("Safari")));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.summary, "No workspace called Nowhere");
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(outcome.undo);
}

TEST_F(VoiceExecutorTest, OnlyArrangingMovingPinningTidyingAndLoadingCanBeUndone) {
    // The loop goes through the plan's own list of actions, so an action added there is expected
    // not to be undoable until it is named here.
    for (Action action : VoicePlan::allActions) {
        const bool undoable = action == Action::arrange || action == Action::moveApp ||
                              action == Action::pinApp || action == Action::tidy ||
                              action == Action::loadLayout;
        EXPECT_EQ(VoiceExecutor::isUndoable(action), undoable) << rawValue(action);
    }
    // With no queued answers both plans succeed, so the kind of action alone decides whether there
    // is an undo point.
    EXPECT_FALSE(
        executor->performVoice(VoicePlan(Action::switchWorkspace, std::string("Dev"))).undo);
    EXPECT_TRUE(executor->performVoice(VoicePlan(Action::tidy)).undo);
}

TEST_F(VoiceExecutorTest, TheGrammarAnswersFirstAndTheModelOnlyWhenItKnowsNone) {
    auto grammar = executor->interpretVoice("switch to dev");
    ASSERT_TRUE(grammar.ok());
    EXPECT_EQ(grammar->source, VoiceSource::grammar);
    // The grammar knew this request, so the model was not even asked.
    EXPECT_TRUE(model.requests().empty());

    model.answer(GeneratedPlan{GeneratedAction::openCentred, "", "Calculator", "", false, {}}
                     .generatedContent());
    // The blanks at both ends are deliberate: the prompt below must carry the transcript
    // unchanged.
    const std::string transcript = "  put calculator in the very middle ";
    auto asked = executor->interpretVoice(transcript);
    ASSERT_TRUE(asked.ok()) << asked.error().description();
    EXPECT_EQ(asked->source, VoiceSource::model);
    EXPECT_EQ(asked->plan.action, Action::openCentred);
    ASSERT_EQ(model.requests().size(), 1u);
    // The local copy keeps the reference to its first element valid for the checks that follow.
    const auto requests = model.requests();
    const auto& request = requests.front();
    // Safari is listed once although it has two windows, and the active workspace is named a
    // second time in brackets.
    EXPECT_EQ(
        request.prompt,
        "Workspaces: Main, Dev (active: Main).\nOpen apps: Mail, Safari.\nRequest: " + transcript);
    EXPECT_TRUE(request.includeSchemaInPrompt);
    EXPECT_EQ(request.schema, GeneratedPlan::schemaJSON());
    EXPECT_EQ(request.options,
              (platform::LanguageModelSession::Options{std::nullopt, 0.0, std::nullopt}));
    EXPECT_EQ(model.instructions(), std::vector<std::string>{VoiceInterpreter::instructions()});

    // A second request starts a session of its own; the model's failure comes back as it is.
    model.fail("The model is busy");
    auto failed = executor->interpretVoice("make it nice");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), "The model is busy");
    // Sessions are numbered from 0, so 1 is the second. Each session is given the instructions
    // afresh, hence two entries in the next check.
    EXPECT_EQ(model.requests().back().session, 1u);
    EXPECT_EQ(model.instructions().size(), 2u);
}

TEST_F(VoiceExecutorTest, TheReleaseAndTheModelsAvailabilityGateTheModel) {
    // The services are changed in place, and the next request already sees the new values; the
    // executor is not built again.
    executor->services().systemVersion = SystemVersion{15, 0};
    EXPECT_EQ(executor->interpretVoice("make it nice").error().description(),
              "Voice commands are not available on this system");
    EXPECT_TRUE(executor->interpretVoice("tidy").ok()) << "the grammar needs no release";

    executor->services().systemVersion = SystemVersion{26, 0};
    // The release is now new enough, so the refusal comes from the model and gives the model's own
    // reason.
    executor->services().languageModel = &platform::UnavailableLanguageModel::shared();
    EXPECT_EQ(executor->interpretVoice("make it nice").error().description(),
              "Apple Intelligence model unavailable (deviceNotEligible)");
    // An empty reason means the model can be used. The scripted one is available, which shows that
    // the refusals above came from the gates and not from it.
    EXPECT_EQ(VoiceInterpreter::unavailableReason(model), "");
    EXPECT_TRUE(model.requests().empty());
}

TEST_F(VoiceExecutorTest, TheModelsAnswerIsCheckedAgainstWhatWasSaid) {
    // The model adds a size and a workspace nobody said; the check drops them.
    GeneratedPlan answer{GeneratedAction::arrange, "Studio", "", "", false, {}};
    // The left pane asks for a size of 70 and the plan names "Studio", but the transcript mentions
    // neither.
    answer.panes = {GeneratedPane{GeneratedPosition::left, 70, {generatedApp("Mail")}},
                    GeneratedPane{GeneratedPosition::right, 0, {generatedApp("Safari")}}};
    model.answer(answer.generatedContent());
    auto asked = executor->interpretVoice("mail beside safari");
    ASSERT_TRUE(asked.ok());
    // This line ties the executor to the plan's own check; the two after it pin what that check
    // has to give, so a check that dropped nothing would still fail.
    EXPECT_EQ(asked->plan, answer.plan().checked("mail beside safari"));
    EXPECT_EQ(asked->plan.panes.at(0).size, std::nullopt);
    EXPECT_EQ(asked->plan.workspace, std::nullopt);
}

TEST(VoiceCommandText, CommandsAreShownWithTheirLabelsInDeclarationOrder) {
    ArrangeSpec spec;
    spec.workspace = "Dev";
    spec.layout = ArrangeNode::tabs({ArrangeItem{ArrangeApp{"Mail", true}}});
    // The four commands cover the forms: one argument, none (no brackets at all), a number beside
    // a string, and a flag. They are joined by "; " in the order given.
    EXPECT_EQ(VoiceCommandText::summary({commands::SwitchWorkspace{"2"},
                                         commands::TidyAllDisplays{}, commands::MoveWindow{77, "2"},
                                         commands::PinApp{"com.x", "Mail", "2", true}}),
              R"(switchWorkspace(target: "2"); tidyAllDisplays; moveWindow(windowID: 77, )"
              R"(workspaceTarget: "2"); pinApp(bundleID: "com.x", appName: "Mail", )"
              R"(workspaceTarget: "2", moveOpenWindows: true))");
    EXPECT_EQ(VoiceCommandText::summary({}), "no steps");
    const std::string arrange = VoiceCommandText::render(commands::Arrange{spec});
    EXPECT_EQ(arrange.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // text of the layout itself is left open, while an unset display is written as nil.
    EXPECT_EQ(arrange.rfind(R"(arrange((workspace: "Dev", display_uuid: nil, layout: )", 0), 0u)
        << arrange;
}

TEST(VoiceTextRequestJSON, ReportsAreOneSortedLineWithSlashesAsTheyAre) {
    VoiceTextRequest::VoiceReport report{"open https://a.example/x", VoiceSource::model,
                                         VoicePlan(Action::tidy), true, "Tidied all displays"};
    // The keys come in alphabetical order at both levels, and the plan's unset fields are left out
    // instead of being written as null.
    EXPECT_EQ(VoiceTextRequest::json(report),
              R"({"ok":true,"plan":{"action":"tidy","panes":[],"vertical":false},)"
              R"("source":"model","summary":"Tidied all displays",)"
              R"("transcript":"open https://a.example/x"})");
    // JSON has no way to write infinity, so encoding fails and the answer is an empty object.
    EXPECT_EQ(VoiceTextRequest::json(std::numeric_limits<double>::infinity()), "{}");
}

}  // namespace
}  // namespace orvane
