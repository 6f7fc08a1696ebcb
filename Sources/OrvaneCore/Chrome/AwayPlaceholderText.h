#pragma once

#include <string>

#include "Model/WindowRecord.h"
#include "Reducer/AwayPlaceholder.h"

namespace orvane {

/// The words of an away window's placeholder.
struct AwayPlaceholderText {
    std::string title;
    std::string subtitle;
    std::string button;

    /// "<App> is minimized" / "<App> is in full screen"; the trimmed window title, or where
    /// the window waits when the title says nothing more; "Show <App>".
    static AwayPlaceholderText make(const WindowRecord& window, AwayPlaceholder::Reason reason);
    bool operator==(const AwayPlaceholderText&) const = default;
};

}  // namespace orvane
