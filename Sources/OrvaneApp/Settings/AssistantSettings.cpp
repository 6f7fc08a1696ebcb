/*
 * Builds the assistants page from the model's snapshot and runs the alert that confirms a change.
 * Undo, Connect and Disconnect only ask the model for a review. When a build finds a pending
 * review it has not asked about yet, it notes the review's id in view state and queues
 * confirmReview on the main queue. There the confirm button hands the review to the model to
 * apply, and either answer then drops it.
 */
#include "Settings/AssistantSettings.h"

#include <algorithm>

#include "Assistants/AIIntegrations.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"

namespace orvane {

using ui::Node;
using Action = AIIntegrations::Action;

namespace {

/// The catalogue's entry of `id`; null when there is none.
const AIClientTool* client(const std::string& id) {
    // The pointer returned leads into this list, so it is good only for as long as the list itself
    // is.
    const auto& all = AIIntegrations::allClients();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const AIClientTool& candidate) { return candidate.id == id; });
    return it == all.end() ? nullptr : &*it;
}

}  // namespace

std::string AssistantSettings::identifier(const std::string& id, const std::string& control) {
    return "settings.assistants." + id + (control.empty() ? "" : "." + control);
}

bool AssistantSettings::hasBackup(const SettingsModel& model, const std::string& id) {
    const AIClientTool* found = client(id);
    // An unknown id gives false here before the null pointer could be used.
    return found && model.integrations().config(*found).hasBackup();
}

void AssistantSettings::confirmReview(SettingsModel& model) {
    if (!model.assistantReview() || !model.pageServices.runAlert) return;
    // Copied, because the model's own review may be replaced or cleared while the alert is up; the
    // copy is what the user read, so it is also what gets applied.
    const SettingsModel::Review review = *model.assistantReview();
    platform::Alert alert;
    alert.messageText = review.title;
    alert.informativeText = review.message;
    // The confirming button must stay first: the answer is compared with alertFirstButtonReturn
    // below, so swapping the two would make Cancel apply the review.
    alert.buttons = {review.title, "Cancel"};
    alert.windowLevel = 27;
    alert.activateFirst = true;
    const int answer = model.pageServices.runAlert(alert);
    if (answer == platform::alertFirstButtonReturn) model.applyAssistants(review);
    // Only the review asked about is dismissed; one made meanwhile stays.
    if (model.assistantReview() && model.assistantReview()->id == review.id)
        model.setAssistantReview(std::nullopt);
}

Node AssistantSettings::row(const SettingsSnapshot::AssistantRow& shown, bool divider) const {
    SettingsModel* target = &model;
    // Makes the click handler for one action. It holds its own copy of the row, so a click still
    // has a valid row after the snapshot this build read from has been replaced.
    auto review = [target, shown](Action action) {
        return [target, shown, action] { target->reviewAssistants(action, shown); };
    };
    std::vector<Node> buttons;
    if (hasBackup(model, shown.id)) {
        // Not null here: hasBackup has just found the same id in the catalogue.
        const AIClientTool* found = client(shown.id);
        const auto receipt =
            model.integrations().config(*found).backups / AssistantConfig::receiptName;
        buttons.push_back(Node::button("Show Backup", [target, receipt] {
                              if (target->pageServices.reveal) target->pageServices.reveal(receipt);
                          }).identifier(identifier(shown.id, "showBackup")));
        buttons.push_back(Node::button("Undo\u2026", review(Action::undo))
                              .identifier(identifier(shown.id, "undo")));
    }
    if (shown.connected)
        buttons.push_back(Node::button("Disconnect\u2026", review(Action::disconnect))
                              .identifier(identifier(shown.id, "disconnect")));
    else
        buttons.push_back(Node::button("Connect\u2026", review(Action::connect))
                              .identifier(identifier(shown.id, "connect")));
    std::optional<std::string> detail;
    // Errors are looked up by assistant id, so a failure is shown in the row of the assistant it
    // belongs to; without an entry the row gets no detail.
    if (auto it = model.assistantErrors->find(shown.id); it != model.assistantErrors->end())
        detail = it->second;
    return Node(SettingsRow{shown.name, detail, divider,
                            Node::hstack(std::move(buttons), ui::VerticalAlignment::centre, 8)})
        .id(identifier(shown.id))
        .identifier(identifier(shown.id));
}

Node AssistantSettings::body(ui::BuildContext& context) const {
    context.observe(model);
    SettingsModel* target = &model;

    // The alert follows the model's review: asked once per review, after this build.
    const auto asked = context.state<std::string>("settings.assistants.asked", "");
    if (const auto& pending = model.assistantReview(); pending && pending->id != asked.get()) {
        // Noted before the alert is queued, so further builds while this review is still pending
        // do not queue a second alert. A review with another id is asked about again.
        asked.set(pending->id);
        // confirmReview reads the review afresh when it runs, so nothing is asked if it has gone
        // by then.
        if (platform::Runtime* runtime = model.pageServices.runtime)
            runtime->mainQueue().async([target] { confirmReview(*target); });
    }

    const auto& assistants = model.snapshot->assistants;
    // Comes after the review check, so a pending review is still asked about when the list is
    // empty.
    if (assistants.empty())
        return Node::vstack(
            {Node(SettingsCard{std::nullopt, SettingsRow{"No AI tools found",
                                                         "Install Claude, Cursor, Codex or "
                                                         "another MCP client, then come back.",
                                                         false, Node::empty()}})
                 .identifier("settings.assistants.empty")},
            ui::HorizontalAlignment::leading, 18);

    std::vector<Node> items;
    if (const auto& summary = *model.assistantSummary)
        items.push_back(Node::text(*summary, ui::TextFont::styled(ui::TextStyle::callout))
                            .identifier("settings.assistants.summary"));
    std::vector<Node> rows;
    // A divider follows each row but the last: of three rows, 0 and 1 get one and row 2 does not.
    for (std::size_t i = 0; i < assistants.size(); ++i)
        rows.push_back(row(assistants[i], i + 1 < assistants.size()));
    items.push_back(
        SettingsCard{caption, Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 0)});
    const bool someNotConnected =
        std::any_of(assistants.begin(), assistants.end(),
                    [](const SettingsSnapshot::AssistantRow& r) { return !r.connected; });
    // Passing no row is what sets this request apart from a single row's Connect.
    if (someNotConnected)
        items.push_back(Node::button(
                            "Connect All\u2026",
                            [target] { target->reviewAssistants(Action::connect, std::nullopt); },
                            ui::ButtonStyle::standard, ui::ControlSize::large)
                            .identifier("settings.assistants.connectAll"));
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

}  // namespace orvane
