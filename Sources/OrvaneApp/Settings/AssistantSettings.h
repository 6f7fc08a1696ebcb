#pragma once

#include <string>

#include "Assistants/AIClientTool.h"
#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Settings/SettingsSnapshot.h"

namespace orvane {

class SettingsModel;

/// The AI Assistants page: the installed assistants with what can be done to each (show the
/// backups, undo the last change, connect or disconnect), "Connect All…" while one is not
/// connected, and the confirmation alert of the model's pending review. Nothing is written
/// from the page: a button asks the model for a review, and only the alert's confirm button
/// lets the model apply it. Keeps no state beyond which review it has asked about; the model
/// must outlive the body. Main thread only.
struct AssistantSettings {
    SettingsModel& model;

    static constexpr const char* caption =
        "Restart each tool after changes. Undo restores its last configuration only if it "
        "hasn\u2019t changed since Tindra wrote it.";

    /// "settings.assistants." + the assistant's id + "." + `control` ("showBackup", "undo",
    /// "connect", "disconnect"); the row itself without a control.
    static std::string identifier(const std::string& id, const std::string& control = {});
    /// Whether the catalogue knows the assistant and its backups folder holds a receipt to
    /// undo from; examined afresh at every build.
    static bool hasBackup(const SettingsModel& model, const std::string& id);
    /// Asks about the model's pending review with its title, its message, a default button
    /// labelled with the title that applies it, and "Cancel"; either answer clears it.
    /// Nothing without a review or an alert runner.
    static void confirmReview(SettingsModel& model);

    ui::Node body(ui::BuildContext& context) const;

  private:
    ui::Node row(const SettingsSnapshot::AssistantRow& row, bool divider) const;
};

}  // namespace orvane
