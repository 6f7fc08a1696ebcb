/*
 * Turns a connect, disconnect or undo request into a review the user can confirm, then carries out
 * the confirmed one. The first step only prepares: it collects changes and errors per client and
 * publishes either a review or a summary. The second runs the prepared changes and refreshes the
 * snapshot, so the pages show the outcome. Both steps update the same error map, keyed by client
 * id.
 */
#include <set>

#include "Settings/SettingsModel.h"

namespace orvane {

namespace {

using Action = AIIntegrations::Action;

// Undo is answered after the switch, so every path returns a string.
const char* title(Action action, bool rowGiven) {
    switch (action) {
        case Action::connect:
            return rowGiven ? "Connect" : "Connect All";
        case Action::disconnect:
            return "Disconnect";
        case Action::undo:
            break;
    }
    return "Undo Last Change";
}

const char* message(Action action) {
    switch (action) {
        case Action::connect:
            return "Allow these tools to control Tindra through its local MCP server? Existing "
                   "files will be backed up.";
        case Action::disconnect:
            return "Back up the configuration and remove Tindra\u2019s server entry?";
        case Action::undo:
            break;
    }
    return "Restore the previous configuration, or remove the file if Tindra created it? Files "
           "changed since then won\u2019t be restored.";
}

}  // namespace

void SettingsModel::reviewAssistants(Action action, const std::optional<AssistantRow>& row) {
    assistantSummary.set(std::nullopt);
    std::set<std::string> selected;
    // A given row is matched by id against the current snapshot, so a row no longer listed there
    // selects nothing.
    for (const AssistantRow& listed : snapshot->assistants)
        if (row ? listed.id == row->id : !listed.connected) selected.insert(listed.id);

    // Edited as a copy and published once after the loop. Clients outside the selection keep their
    // earlier errors.
    auto errors = *assistantErrors;
    std::vector<std::string> skipped;
    std::vector<Review::Change> changes;
    for (const AIClientTool& client : AIIntegrations::allClients()) {
        if (!selected.count(client.id)) continue;
        errors.erase(client.id);
        auto prepared = integrations_.prepare(action, client);
        if (!prepared.ok()) {
            errors[client.id] = description(prepared.error());
            skipped.push_back(client.name);
        } else if (*prepared) {
            // A successful but empty result means there is nothing to change, so that client is
            // neither listed nor counted as skipped.
            changes.push_back({client, std::move(**prepared)});
        }
    }
    assistantErrors.set(std::move(errors));

    if (changes.empty()) {
        // A single skipped client is enough to point the user at the errors.
        assistantSummary.set(skipped.empty() ? noChangesNeeded : noChangesMade);
        refresh();
        return;
    }
    std::string text = message(action);
    text += "\n\n";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (i > 0) text += "\n";
        text += changes[i].client.name + ": " + changes[i].client.configPath;
    }
    if (!skipped.empty()) {
        text += "\n\nSkipped: ";
        for (std::size_t i = 0; i < skipped.size(); ++i) text += (i > 0 ? ", " : "") + skipped[i];
    }
    setAssistantReview(Review{makeID_(), title(action, row.has_value()), text, std::move(changes)});
}

// A failure is recorded and the loop goes on. If one of three changes fails, the summary starts
// "Updated 2 of 3" and adds the restart hint. Clients skipped while preparing are not in the
// total.
void SettingsModel::applyAssistants(const Review& review) {
    auto errors = *assistantErrors;
    std::size_t succeeded = 0;
    for (const auto& change : review.changes) {
        auto done = change.apply ? change.apply() : Result<void, AssistantConfig::Error>{};
        if (done.ok()) {
            errors.erase(change.client.id);
            ++succeeded;
        } else {
            errors[change.client.id] = description(done.error());
        }
    }
    assistantErrors.set(std::move(errors));
    std::string summary = "Updated " + std::to_string(succeeded) + " of " +
                          std::to_string(review.changes.size()) + " selected configurations.";
    if (succeeded > 0) summary += " Restart the affected tools.";
    assistantSummary.set(std::move(summary));
    refresh();
}

}  // namespace orvane
