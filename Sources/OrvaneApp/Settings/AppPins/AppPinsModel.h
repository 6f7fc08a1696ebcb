#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Declarative/ObservableObject.h"
#include "Model/OrvaneState.h"
#include "Workspace.h"

namespace orvane {

/// What the App Pins window shows: one section per workspace with the applications pinned to
/// it, and the two ways to change pins. Republished only when the sections differ, so the
/// window's frequent refreshes draw nothing new for an unchanged model. Main thread only.
class AppPinsModel : public ui::ObservableObject {
  public:
    struct WorkspaceSection {
        std::string id;
        std::string name;
        std::vector<AppWorkspacePin> pins;
        bool operator==(const WorkspaceSection&) const = default;
    };
    using Pin = std::function<void(const std::string& bundleID, const std::string& name,
                                   const std::string& workspaceID)>;
    using Unpin = std::function<void(const std::string& bundleID)>;

    AppPinsModel(platform::Workspace& workspace, Pin pin, Unpin unpin)
        : workspace_(workspace), pin(std::move(pin)), unpin(std::move(unpin)) {}

    ui::Published<std::vector<WorkspaceSection>> sections{*this, {}};

    /// Sections in workspace order, each one's pins by application name (the user's
    /// collation, case ignored, stable); pins of no workspace are left out.
    void update(const OrvaneState& state);
    std::set<std::string> pinnedBundleIDs() const;
    /// The installed applications' paths of the pinned bundles; uninstalled ones are left out.
    std::set<std::string> pinnedPaths() const;

  private:
    platform::Workspace& workspace_;

  public:
    const Pin pin;
    const Unpin unpin;
};

}  // namespace orvane
