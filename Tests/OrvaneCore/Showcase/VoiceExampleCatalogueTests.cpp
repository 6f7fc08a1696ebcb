// The voice example catalogue against the program's own grammar, and its check with stand-ins
// for the grammar and the step builder.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Showcase/VoiceExampleCatalogue.h"

namespace orvane::showcase {
namespace {

using Catalogue = VoiceExampleCatalogue;

TEST(VoiceExampleCatalogue, TheRealGrammarUnderstandsEveryExampleInOrder) {
    // Fails when the grammar and the catalogue disagree on any phrase or plan.
    const std::vector<VoiceExample> all(allVoiceExamples.begin(), allVoiceExamples.end());
    EXPECT_EQ(Catalogue::examples(), all);
    for (VoiceExample e : allVoiceExamples)
        EXPECT_TRUE(Catalogue::passes(e, Catalogue::voiceRules())) << rawValue(e);

    // Two readers at once see the one list.
    const std::vector<VoiceExample>* seen[2] = {};
    std::thread a([&] { seen[0] = &Catalogue::examples(); });
    std::thread b([&] { seen[1] = &Catalogue::examples(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(VoiceExampleCatalogue, TheGrammarIsAskedOncePerExampleAcrossReads) {
    // The counter is atomic and is captured by reference, so it has to outlive the list that holds
    // the rules.
    std::atomic<int> asked{0};
    Catalogue::Rules rules = Catalogue::voiceRules();
    // The real function is copied out before the member is replaced. A wrapper that called
    // rules.plan instead would end up calling itself.
    auto real = rules.plan;
    rules.plan = [&asked, real](std::string_view text, const OrvaneState& state,
                                const std::vector<std::string>& apps) {
        ++asked;
        return real(text, state, apps);
    };
    CheckedVoiceExamples list(rules);
    EXPECT_EQ(list.get().size(), 5u);
    // The second read must come from the stored result: five examples asked once give 5, while
    // checking again on each read would give 10.
    EXPECT_EQ(list.get().size(), 5u);
    EXPECT_EQ(asked.load(), 5);
}

TEST(VoiceExampleCatalogue, AnyDifferenceFromTheExpectedPlanFailsThatExample) {
    const auto real = Catalogue::voiceRules();
    // Each stand-in answers one phrase in its own way and passes the others to the grammar.
    struct Case {
        const char* name;
        std::string_view phrase;
        // An empty optional stands for a phrase the grammar does not understand, which is
        // different from a plan with wrong contents.
        std::function<std::optional<VoicePlan>()> answer;
        // The examples still expected in the list, in catalogue order. Arrange stays listed even
        // when it gets no plan, as it is the fallback; in the other rows the example whose phrase
        // was altered drops out.
        std::vector<VoiceExample> listed;
    };
    using E = VoiceExample;
    using A = VoicePlan::Action;
    const Case cases[] = {
        {"workspace as written",
         "Go to Work",
         [] { return VoicePlan(A::switchWorkspace, "Work"); },
         {E::slack, E::arrange, E::centre, E::overview}},
        {"app in lower case",
         "Go to Slack",
         [] { return VoicePlan(A::focusApp, std::nullopt, "slack"); },
         {E::work, E::arrange, E::centre, E::overview}},
        {"an unknown phrase",
         "Show overview",
         [] { return std::optional<VoicePlan>(); },
         {E::work, E::slack, E::arrange, E::centre}},
        {"no plan for arrange: the fallback",
         "Put Slack left of Notion",
         [] { return std::optional<VoicePlan>(); },
         {E::work, E::slack, E::arrange, E::centre, E::overview}},
        {"a wrong vertical flag",
         "Open Notes centred",
         [] {
             VoicePlan p(A::openCentred, std::nullopt, "Notes");
             p.vertical = true;
             return p;
         },
         {E::work, E::slack, E::arrange, E::overview}},
        {"a grammar that throws",
         "Go to Work",
         []() -> std::optional<VoicePlan> { throw std::runtime_error("no"); },
         {E::slack, E::arrange, E::centre, E::overview}},
    };
    for (const Case& c : cases) {
        Catalogue::Rules rules = real;
        // Capturing c by reference is enough because the rules are used only within this
        // iteration.
        rules.plan = [&c, real](std::string_view text, const OrvaneState& state,
                                const std::vector<std::string>& apps) {
            return text == c.phrase ? c.answer() : real.plan(text, state, apps);
        };
        EXPECT_EQ(Catalogue::check(rules), c.listed) << c.name;
    }
}

TEST(VoiceExampleCatalogue, APlanThatGivesNoCommandOrCannotBeCarriedOutFails) {
    // The grammar stays real here and only the step builder is replaced, so an example can fail
    // only through its steps. An empty command list and an error both count as failures.
    Catalogue::Rules none = Catalogue::voiceRules();
    none.steps =
        [](const VoicePlan& plan,
           const OrvaneState&) -> Result<std::vector<OrvaneCommand>, VoicePlan::StepsError> {
        if (plan.action == VoicePlan::Action::showOverview) return std::vector<OrvaneCommand>{};
        if (plan.action == VoicePlan::Action::focusApp)
            return Failure{VoicePlan::StepsError(VoicePlan::PlanError{"no"})};
        // Which command is returned does not matter to the check; one that has nothing to do with
        // the phrase is enough for an example to pass.
        return std::vector<OrvaneCommand>{commands::GetState{}};
    };
    EXPECT_EQ(Catalogue::check(none),
              (std::vector<VoiceExample>{VoiceExample::work, VoiceExample::arrange,
                                         VoiceExample::centre}));
}

TEST(VoiceExample, RawValuesAreExactAndPhrasesAsShown) {
    // The lookup is case-sensitive and accepts the British spelling only; anything else gives
    // nullopt, not a default example.
    EXPECT_EQ(voiceExample("centre"), VoiceExample::centre);
    EXPECT_EQ(voiceExample("center"), std::nullopt);
    EXPECT_EQ(voiceExample("Centre"), std::nullopt);
    EXPECT_EQ(voiceExample("Work"), std::nullopt);
    EXPECT_EQ(phrase(VoiceExample::arrange), "Put Slack left of Notion");
    EXPECT_EQ(symbol(VoiceExample::slack), "bubble.left.and.bubble.right.fill");
}

}  // namespace
}  // namespace orvane::showcase
