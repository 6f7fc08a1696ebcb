// The assistants' review alert in the program as its entry assembles it, over the simulated
// desktop on virtual time: a review published while another section shows is asked once
// the Assistants page shows, and a review is asked only once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Assistants/AIIntegrations.h"
#include "Assistants/AssistantEnvironment.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Settings/AssistantSettings.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "TestSupport/SimProgram.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::testing {
namespace {

struct AssistantReview : ::testing::Test, SimProgram {
    TemporaryDirectory home;
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const bool hadConfigHome = std::getenv("XDG_CONFIG_HOME") != nullptr;
    std::string configHome = hadConfigHome ? std::getenv("XDG_CONFIG_HOME") : "";
    /// The catalogue's first assistant kept in a JSON file, found under the home folder.
    std::string assistant;

    AssistantReview() {
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
        const AssistantEnvironment environment = AssistantEnvironment::current();
        for (const auto& client : AIIntegrations::allClients()) {
            if (client.isTOML || client.detectPaths.empty()) continue;
            std::filesystem::create_directories(environment.resolve(client.detectPaths.front()));
            const auto config = environment.resolve(client.configPath);
            std::filesystem::create_directories(config.parent_path());
            std::ofstream(config) << "{}\n";
            assistant = client.id;
            break;
        }
        start({.settle = false});
        runtime.advance(3);
    }
    ~AssistantReview() override {
        stop();
        ::setenv("HOME", savedHome.c_str(), 1);
        if (hadConfigHome)
            ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ui::DeclarativeHost& view() { return *controller->settings().panel()->host(); }
};

TEST_F(AssistantReview, AReviewMadeWhileAnotherSectionShowsIsAskedWhenAssistantsShows) {
    ASSERT_FALSE(assistant.empty());
    const int cancel = platform::alertFirstButtonReturn + 1;
    ui.scriptAlertResponses({cancel, cancel});
    controller->settings().show(SettingsSection::general);
    runtime.drain();
    SettingsModel& model = controller->settings().panel()->model();
    auto review = [](std::string id) {
        return SettingsModel::Review{std::move(id), "Connect", "Allow these tools?", {}};
    };

    // Published while General shows: nothing asks until the Assistants page shows.
    model.setAssistantReview(review("first"));
    runtime.drain();
    EXPECT_TRUE(ui.alerts().empty());
    ASSERT_TRUE(view().press("settings.section.assistants"));
    runtime.drain();
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "Connect");
    EXPECT_EQ(ui.alerts()[0].buttons, (std::vector<std::string>{"Connect", "Cancel"}));
    EXPECT_FALSE(model.assistantReview());

    // Published on the page and another section chosen in the same turn: the host builds
    // what is scheduled before it takes the press, so the page asks first; once.
    model.setAssistantReview(review("second"));
    ASSERT_TRUE(view().press("settings.section.general"));
    runtime.drain();
    ASSERT_EQ(ui.alerts().size(), 2u);
    EXPECT_FALSE(model.assistantReview());
    ASSERT_TRUE(view().press("settings.section.assistants"));
    runtime.drain();
    EXPECT_EQ(ui.alerts().size(), 2u);
}

}  // namespace
}  // namespace orvane::testing
