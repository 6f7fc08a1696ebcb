#pragma once

#include <string>
#include <vector>

#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// How a dry run shows the commands a plan would send: the case name, then its fields in
/// declaration order in parentheses as `label: value`, texts in double quotes, nested
/// records and lists kept on one line with their labels (`switchWorkspace(target: "2")`,
/// `tidyAllDisplays`). A field without a label (an arrange's layout) shows its value alone.
/// Pure; any thread.
struct VoiceCommandText {
    static std::string render(const OrvaneCommand& command);
    /// Every command rendered, joined with "; "; "no steps" for none.
    static std::string summary(const std::vector<OrvaneCommand>& commands);
};

}  // namespace orvane
