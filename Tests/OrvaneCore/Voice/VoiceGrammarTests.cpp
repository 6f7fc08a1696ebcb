/*
 * Feeds spoken text to the grammar and compares the plan that comes back, or the lack of one. A
 * hand-written table covers the edge cases, varying the desktop and the list of installed apps,
 * since the same sentence can succeed with one and fail with the other. The last test builds its
 * sentences from the grammar's own public tables, so a phrase added to one of them is checked
 * without a new row here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvaneCore/Voice/VoiceDesktop.h"
#include "Voice/VoiceGrammar.h"

namespace orvane {
namespace {

using testing::voiceDesktop;
using testing::voiceWorkspaces;
using Action = VoicePlan::Action;

// Comparing JSON text lets a failure print the fields of both plans; "none" cannot be mistaken for
// an encoded plan.
std::string planText(const std::optional<VoicePlan>& plan) {
    return plan ? encodeJSON(*plan).value() : "none";
}

VoicePlan workspacePlan(Action action, std::string workspace) {
    return VoicePlan(action, std::move(workspace));
}
VoicePlan appPlan(Action action, std::string app) {
    return VoicePlan(action, std::nullopt, std::move(app));
}

TEST(VoiceGrammar, TextsAndTheirPlans) {
    const OrvaneState desktop = voiceDesktop();  // Safari, Mail, Code, Chrome; Slack pinned
    const OrvaneState bare = voiceWorkspaces().build();
    testing::StateBuilder withWork = voiceWorkspaces();
    withWork.workspace("4", "Work");
    const OrvaneState work = withWork.build();
    // With only two workspaces, "open workspace 3" has a number that finds no workspace and must
    // give no plan.
    const OrvaneState twoWorkspaces =
        testing::StateBuilder().workspace("1", "Main").workspace("2", "Dev").build();
    const std::vector<std::string> installed{"Notes", "System Settings", "Figma"};
    const std::vector<std::string> nothing;

    // A name is looked up among workspaces and apps: "switch to 2" finds a workspace, while
    // "switch to mail" finds none and becomes a focus on the app. "workspace 2" keeps both words
    // in its plan, and "workspace 7" is refused because the desktop has three workspaces.
    struct Case {
        std::string text;
        // References spare each row a copy of the desktop; the states and lists are declared above
        // so that they outlive the table.
        const OrvaneState& state;
        const std::vector<std::string>& installed;
        // Unset when the grammar must refuse the text. A near miss is refused too: "float figmo"
        // is not taken for the installed Figma.
        std::optional<VoicePlan> plan;
    } cases[] = {
        {"Please switch to 2 now.", desktop, nothing, workspacePlan(Action::switchWorkspace, "2")},
        {"switch to mail", desktop, nothing, appPlan(Action::focusApp, "mail")},
        {"go to dev", desktop, nothing, workspacePlan(Action::switchWorkspace, "dev")},
        {"open workspace 3", twoWorkspaces, nothing, std::nullopt},
        {"workspace 2", desktop, nothing, workspacePlan(Action::switchWorkspace, "workspace 2")},
        {"workspace 7", desktop, nothing, std::nullopt},
        {"open settings", bare, installed, appPlan(Action::focusApp, "System Settings")},
        {"open settings", bare, nothing, std::nullopt},  // the alias needs the app installed
        {"launch FIGMA", bare, installed, appPlan(Action::focusApp, "Figma")},
        {"open slack", desktop, nothing, appPlan(Action::focusApp, "slack")},  // by its pin
        {"show me code", desktop, nothing, appPlan(Action::focusApp, "code")},
        // Floating and centring.
        {"open safari centred", bare, nothing, std::nullopt},
        {"open safari centred", desktop, nothing, appPlan(Action::openCentred, "safari")},
        {"show me mail in the middle", desktop, nothing, appPlan(Action::openCentred, "mail")},
        {"make notes float", bare, installed, appPlan(Action::floatApp, "Notes")},
        {"keep notes floating", bare, installed, appPlan(Action::floatApp, "Notes")},
        {"float notes", bare, installed, appPlan(Action::floatApp, "Notes")},
        {"float notes", desktop, nothing, appPlan(Action::floatApp, "notes")},  // always floats
        {"float", bare, installed, std::nullopt},
        {"don't float notes", bare, installed, appPlan(Action::unfloatApp, "Notes")},
        {"float figmo", bare, installed, std::nullopt},
        // Pinning.
        {"always open mail on the workspace work", work, nothing,
         VoicePlan(Action::pinApp, "work", "mail")},
        {"always open mail on the workspace work", desktop, nothing, std::nullopt},
        {"keep slack in comms workspace", desktop, nothing,
         VoicePlan(Action::pinApp, "comms", "slack")},
        // Courtesy and fixed phrases.
        {"next", desktop, nothing, VoicePlan(Action::nextWorkspace)},
        {"back", desktop, nothing, VoicePlan(Action::previousWorkspace)},
        {"Tidy!", desktop, nothing, VoicePlan(Action::tidy)},
        {"next please", desktop, nothing, VoicePlan(Action::nextWorkspace)},
        {"next workspace please now", desktop, nothing, std::nullopt},
        {"please hey orvane tidy", desktop, nothing, VoicePlan(Action::tidy)},
        {"hey orvane please tidy", desktop, nothing, std::nullopt},
        {"tidy now please", desktop, nothing, VoicePlan(Action::tidy)},
        {"tidy please now", desktop, nothing, std::nullopt},
        {"", desktop, nothing, std::nullopt},
    };
    // Courtesy words are accepted in one order only: "please hey orvane tidy" and "tidy now
    // please" give the tidy plan, but the swapped "hey orvane please tidy" and "tidy please now"
    // give none.
    for (const auto& c : cases) {
        EXPECT_EQ(planText(VoiceGrammar::plan(c.text, c.state, c.installed)), planText(c.plan))
            << c.text;
    }
}

TEST(VoiceGrammar, InstalledAppByKeyThenByAlias) {
    const std::vector<std::string> installed{"Calculator", "The Safari App", "App Store"};
    // A "the" in front and an "App" at the end do not hinder the match, and the answer is the name
    // as listed, not as spoken.
    EXPECT_EQ(VoiceGrammar::installedApp("safari", installed), "The Safari App");
    EXPECT_EQ(VoiceGrammar::installedApp("the calculator", installed), "Calculator");
    EXPECT_EQ(VoiceGrammar::installedApp("app store", installed), "App Store");
    // No listed app has this name or is reached from it by an alias, so there is no answer.
    EXPECT_EQ(VoiceGrammar::installedApp("preferences", installed), std::nullopt);
    // A bare article names no app, although "The Safari App" contains it.
    EXPECT_EQ(VoiceGrammar::installedApp("the", installed), std::nullopt);
    // The exact count makes this test fail when an alias is added or removed, so the change is
    // noticed here.
    EXPECT_EQ(VoiceGrammar::spokenAliases().size(), 5u);
}

// Everything the grammar's own lists can say, as a recogniser built from them would hear
// it, must come back as the plan it stands for.
TEST(VoiceGrammar, EverySentenceOfItsOwnTablesGivesItsPlan) {
    // Figma and System Settings are known only from the installed list and the other apps only
    // from the desktop, so both ways of finding an app go through the tables below.
    const OrvaneState desktop = voiceDesktop();
    const std::vector<std::string> installed{"Figma", "System Settings"};
    // These must be the workspaces of the shared desktop, or the sentences that name them would
    // give no plan.
    const std::vector<std::string> workspaces{"Main", "Dev", "Comms"};
    // Spoken app names and what a plan holds for them: the words of an app with windows or a
    // pin, the listed name of an installed one.
    const std::vector<std::pair<std::string, std::string>> apps{
        {"Safari", "safari"},
        {"Mail", "mail"},
        {"Visual Studio Code", "visual studio code"},
        {"Google Chrome", "google chrome"},
        {"Slack", "slack"},
        {"figma", "Figma"},
        {"system settings", "System Settings"}};
    int sentences = 0;
    auto expect = [&](const std::string& text, const VoicePlan& plan) {
        ++sentences;
        EXPECT_EQ(planText(VoiceGrammar::plan(text, desktop, installed)), planText(plan)) << text;
    };

    for (const auto& phrase : VoiceGrammar::fixedPhrases) {
        const std::string text(phrase.text);
        expect(text, VoicePlan(phrase.action));
        for (auto prefix : VoiceGrammar::courtesyPrefixes) {
            for (auto suffix : VoiceGrammar::courtesySuffixes) {
                // Prefix and suffix are joined to the phrase without a blank, so the table entries
                // must carry their own. The same holds for the workspace and app prefixes below,
                // whereas verbs and endings get their blanks here.
                expect(std::string(prefix) + text + std::string(suffix), VoicePlan(phrase.action));
            }
        }
    }
    for (const auto& workspace : workspaces) {
        // The sentence uses the listed spelling and the plan the normalized one, so "Dev" must
        // come back as "dev".
        const std::string spoken = VoicePlan::normalized(workspace);
        for (auto prefix : VoiceGrammar::workspacePrefixes) {
            expect(std::string(prefix) + workspace, workspacePlan(Action::switchWorkspace, spoken));
        }
        // The bare prefix stays part of the plan's workspace, giving "workspace dev" rather than
        // "dev", as in the "workspace 2" row above.
        expect(std::string(VoiceGrammar::bareWorkspacePrefix) + workspace,
               workspacePlan(Action::switchWorkspace, "workspace " + spoken));
    }
    for (const auto& [spoken, planned] : apps) {
        // Pin plans hold this normalized form even for an installed app: pinning gives "figma",
        // where focusing or floating gives the listed "Figma".
        const std::string app = VoicePlan::normalized(spoken);
        for (auto prefix : VoiceGrammar::appPrefixes) {
            expect(std::string(prefix) + spoken, appPlan(Action::focusApp, planned));
        }
        for (auto verb : VoiceGrammar::centringVerbs) {
            for (auto ending : VoiceGrammar::centringEndings) {
                expect(std::string(verb) + " " + spoken + " " + std::string(ending),
                       appPlan(Action::openCentred, planned));
            }
        }
        for (auto verb : VoiceGrammar::unfloatVerbs) {
            expect(std::string(verb) + " " + spoken, appPlan(Action::unfloatApp, planned));
        }
        for (auto verb : VoiceGrammar::floatVerbs) {
            expect(std::string(verb) + " " + spoken, appPlan(Action::floatApp, planned));
        }
        for (auto ending : VoiceGrammar::floatMakeEndings) {
            expect(
                std::string(VoiceGrammar::floatMakeVerb) + " " + spoken + " " + std::string(ending),
                appPlan(Action::floatApp, planned));
        }
        expect(std::string(VoiceGrammar::floatKeepVerb) + " " + spoken + " " +
                   std::string(VoiceGrammar::floatKeepEnding),
               appPlan(Action::floatApp, planned));
        for (auto verb : VoiceGrammar::pinVerbs) {
            for (auto preposition : VoiceGrammar::pinPrepositions) {
                for (const auto& workspace : workspaces) {
                    const std::string target = VoicePlan::normalized(workspace);
                    // The words around the workspace's name must not reach the plan. "the
                    // workspace Dev", "Dev workspace" and even the doubled "the workspace Dev
                    // workspace" all have to give "dev".
                    for (std::string lead : {"", "the ", "workspace ", "the workspace "}) {
                        for (std::string tail : {"", " workspace"}) {
                            expect(std::string(verb) + " " + spoken + " " +
                                       std::string(preposition) + " " + lead + workspace + tail,
                                   VoicePlan(Action::pinApp, target, app));
                        }
                    }
                }
            }
        }
    }
    // The pin loops alone give 7 apps x 3 workspaces x 4 leads x 2 tails = 168 sentences for each
    // pair of verb and preposition, so a total of 1000 or less points to tables that have shrunk.
    EXPECT_GT(sentences, 1000);
}

}  // namespace
}  // namespace orvane
