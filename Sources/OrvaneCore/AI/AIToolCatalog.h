#pragma once

#include <string_view>
#include <vector>

#include "AI/AITool.h"

namespace orvane {

/// The fixed list of the 45 tools that AI assistants see. Their descriptions are what a
/// language model reads to choose a tool, so they are part of the product. Built once on
/// first use (thread-safe) and never changed; readable from any thread.
struct AIToolCatalog {
    AIToolCatalog() = delete;

    /// Every tool in catalogue order: inspection, workspaces, windows, tabs, layout, apps,
    /// opening, voice words, diagnostics.
    static const std::vector<AITool>& all();
    /// The tool of exactly that name (case-sensitive), or null.
    static const AITool* tool(std::string_view name);
};

}  // namespace orvane
