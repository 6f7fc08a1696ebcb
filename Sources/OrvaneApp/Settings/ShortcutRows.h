#pragma once

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Shortcuts/ShortcutPreferences.h"

namespace orvane {

namespace platform {
class Workspace;
}

/// The shortcut editor's rows on the General page: one per bindable action with its
/// `ShortcutButton`, the action marked when one of its chords is also one the system keeps,
/// and a closing "Default shortcuts" row whose "Restore Defaults…" asks before it brings the
/// four defaults back. The system's chords are read again when the rows appear and whenever
/// the program becomes active (one of its windows takes the focus). The preferences and the
/// workspace must outlive the body. Main thread only.
struct ShortcutRows {
    static constexpr const char* alsoReserved = "Also taken by another program";
    static constexpr const char* checkUnavailable =
        "The check against other programs is unavailable.";

    ShortcutPreferences& preferences;
    /// Tells when the program becomes active; none: only the rows' appearing refreshes.
    platform::Workspace* workspace = nullptr;
    bool onScreen = true;

    ui::Node node(ui::BuildContext& context) const;
};

}  // namespace orvane
