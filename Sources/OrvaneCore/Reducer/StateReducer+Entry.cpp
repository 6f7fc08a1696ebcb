#include "Reducer/StateReducer.h"
#include "Support/UnicodeText.h"

namespace orvane {

std::optional<int64_t> StateReducer::resolveWorkspaceIndex(const OrvaneState& in, std::string_view target) {
    const auto& workspaces = in.workspaces;
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].id == target) return static_cast<int64_t>(index);
    }
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (UnicodeText::equalIgnoringCase(workspaces[index].name, target)) return static_cast<int64_t>(index);
    }
    return std::nullopt;
}

}  // namespace orvane
