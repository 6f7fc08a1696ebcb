/*
 * Joins the tool groups into one list and finds tools by name through an index over it. The index
 * holds pointers and name views into that list, so it relies on the list being finished before
 * indexing starts and unchanged afterwards.
 */
#include "AI/AIToolCatalog.h"

#include <map>

#include "AI/AIToolCatalog+Groups.h"

namespace orvane {

using namespace aitoolcatalog;

const std::vector<AITool>& AIToolCatalog::all() {
    static const std::vector<AITool> tools = [] {
        std::vector<AITool> result;
        for (auto group : {inspectionTools, workspaceTools, windowTools, tabTools, layoutTools,
                           appTools, openingTools, voiceTools, diagnosticTools}) {
            for (auto& tool : group()) result.push_back(std::move(tool));
        }
        return result;
    }();
    return tools;
}

const AITool* AIToolCatalog::tool(std::string_view name) {
    static const std::map<std::string_view, const AITool*> byName = [] {
        std::map<std::string_view, const AITool*> result;
        // A repeated name keeps its first entry, since emplace does not overwrite.
        for (const auto& tool : all()) result.emplace(tool.name, &tool);
        return result;
    }();
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

}  // namespace orvane
