/*
 * Holds the tool catalogue to its published names, order, descriptions and results. Golden texts
 * are compared after a tool is encoded and its embedded schema unfolded, while behaviour is
 * checked by finding a tool by name, running its action on JSON arguments and encoding the command
 * that comes out. Both routes end in compact JSON with sorted keys, so a mismatch shows up as a
 * plain string difference. Nothing is executed: the checks stop at the action a tool builds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AITools/AIToolCatalog.h"
#include "Codec/JSONCodec.h"

namespace orvane {
namespace {

using namespace commands;

// Gives the argument object for a tool call. A decoding failure is recorded and an empty object
// returned, so the remaining rows of a table still run.
JSONValue::Object catalogObject(const std::string& json) {
    auto value = decodeJSON<JSONValue>(json);
    EXPECT_TRUE(value.ok()) << json;
    const auto* object = value.ok() ? value->getIf<JSONValue::Object>() : nullptr;
    return object ? *object : JSONValue::Object{};
}

/// A tool as compact sorted JSON, a parameter's own schema shown as the JSON it holds.
std::string goldenForm(const AITool& tool) {
    // Encoding and decoding again gives a generic JSON tree that can be edited, which the tool
    // itself is not. The results are dereferenced unchecked because catalogue tools are expected
    // to encode.
    auto value = decodeJSON<JSONValue>(*encodeJSON(tool));
    JSONValue::Object object = *value->getIf<JSONValue::Object>();
    JSONValue::Array parameters = *object.at("parameters").getIf<JSONValue::Array>();
    // The array, and each parameter's fields below, are copies. An edit reaches the output only
    // because it is stored back at every level.
    for (auto& parameter : parameters) {
        JSONValue::Object fields = *parameter.getIf<JSONValue::Object>();
        // The schema is a string inside the tool's JSON, so left alone it would appear as one long
        // escaped literal. Parsing it in place makes it a nested object; parameters without the
        // key pass through unchanged.
        if (auto schema = fields.find("schemaJSON"); schema != fields.end())
            schema->second = *decodeJSON<JSONValue>(*schema->second.getIf<std::string>());
        // Puts the edited copy back into the array. It must come after the schema step, since the
        // move leaves fields without dependable contents.
        parameter = JSONValue(std::move(fields));
    }
    object["parameters"] = JSONValue(std::move(parameters));
    // Sorted keys keep the golden texts independent of the order in which fields were inserted,
    // and this covers the unfolded schema as well.
    return *encodeJSON(JSONValue(std::move(object)), JSONStyle::compactSorted());
}

// Names and order are both fixed: adding, removing, renaming or moving a tool fails here until the
// list is changed to match.
TEST(AIToolCatalog, FortyFiveToolsInCatalogueOrder) {
    const std::vector<std::string> names{"describe_desktop",
                                         "get_state",
                                         "switch_workspace",
                                         "swipe_workspace",
                                         "create_workspace",
                                         "rename_workspace",
                                         "delete_workspace",
                                         "save_workspace",
                                         "load_workspace",
                                         "list_saved_workspaces",
                                         "focus_window",
                                         "move_window",
                                         "pin_window",
                                         "restore_minimized",
                                         "close_tab",
                                         "tile_window",
                                         "split_pane_with_window",
                                         "tab_window",
                                         "move_tab_to_pane",
                                         "move_tab_to_display",
                                         "select_tab",
                                         "cycle_tab",
                                         "reorder_tab",
                                         "set_split_ratio",
                                         "toggle_zoom_pane",
                                         "pin_display",
                                         "set_display_mode",
                                         "retile_active_display",
                                         "tidy_all_displays",
                                         "toggle_overview",
                                         "pin_app",
                                         "unpin_app",
                                         "show_app_pins",
                                         "float_app",
                                         "open_centred",
                                         "set_floating_shown",
                                         "arrange",
                                         "launch_app",
                                         "open_url",
                                         "open_terminal",
                                         "set_voice_word",
                                         "remove_voice_word",
                                         "show_voice_words",
                                         "audit_layout",
                                         "capture_screenshot"};
    std::vector<std::string> listed;
    for (const auto& tool : AIToolCatalog::all()) {
        listed.push_back(tool.name);
        // Lookup must return the very element held by all(), not a copy. This also rules out
        // duplicate names, since one name can lead to only one address and the other tool would
        // fail the comparison.
        EXPECT_EQ(AIToolCatalog::tool(tool.name), &tool);
        // An empty callback would otherwise surface only once somebody called the tool.
        EXPECT_TRUE(tool.build) << tool.name;
    }
    // Comparing whole vectors checks count, spelling and order together.
    EXPECT_EQ(listed, names);
    // Lookup is exact: neither letter case nor a trailing space is forgiven, and an unknown name
    // gives a null pointer instead of an error.
    EXPECT_EQ(AIToolCatalog::tool("DESCRIBE_DESKTOP"), nullptr);
    EXPECT_EQ(AIToolCatalog::tool("describe_desktop "), nullptr);
}

// Three tools stand for the shapes a description can take: no parameters, plain parameters with a
// list of choices, and a parameter that carries its own schema. The texts are matched to the
// letter, so any change of wording in the catalogue has to be repeated here.
TEST(AIToolCatalog, GoldenToolDescriptions) {
    EXPECT_EQ(
        goldenForm(*AIToolCatalog::tool("describe_desktop")),
        R"g({"description":"The desktop at a glance: workspaces, displays, containers and )g"
        R"g(their tabs (window ids, pane ids, titles), split dividers, app pins. Start here )g"
        R"g(to find ids for other tools.","name":"describe_desktop","parameters":[]})g");
    // Object keys are sorted, but the parameters array keeps its declared order: window_id,
    // target_pane_id, edge. That order matters beyond display, because missing required parameters
    // are reported in it. The "choices" key appears only for the parameter that has a fixed set of
    // values.
    EXPECT_EQ(
        goldenForm(*AIToolCatalog::tool("split_pane_with_window")),
        R"g({"description":"Split a container and put a window in a new container on one )g"
        R"g(edge of it.","name":"split_pane_with_window","parameters":[)g"
        R"g({"description":"Window to place","kind":"integer","name":"window_id","required":true},)g"
        R"g({"description":"Container (pane id) to split","kind":"string","name":"target_pane_id","required":true},)g"
        R"g({"choices":["left","right","top","bottom"],"description":"Edge for the new container",)g"
        R"g("kind":"string","name":"edge","required":true}]})g");
    // The raw strings use the delimiter g because the text itself contains a parenthesis followed
    // by a quote. Backslashes before quotes belong to the expected JSON: the examples are quoted
    // inside a description string, while the schema's own keys stand unescaped since goldenForm
    // has unfolded it.
    EXPECT_EQ(
        goldenForm(*AIToolCatalog::tool("arrange")),
        R"g({"description":"Build a whole layout in one step: opens the apps, pages and terminals it )g"
        R"g(names (new windows when the app allows; one-window apps like Slack are moved), waits for )g"
        R"g(them, then tiles them on the workspace (created if missing) beside what is already there )g"
        R"g((half each), switches to it and focuses the terminal. Splits are 50/50 unless sized )g"
        R"g((\"ratio\":70, or \"size\" per pane). Example: {\"workspace\":\"Dev\",\"layout\":)g"
        R"g({\"split\":\"horizontal\",\"first\":{\"tabs\":[{\"app\":\"Notion\"},{\"app\":\"Slack\"},)g"
        R"g({\"url\":\"https://docs.python.org/3/\"}]},\"second\":{\"terminal\":{\"command\":)g"
        R"g(\"claude\"}}}}. Returns what was placed and anything that failed.","name":"arrange",)g"
        R"g("parameters":[{"description":"Workspace id or name (created if missing); default: the )g"
        R"g(active one","kind":"string","name":"workspace","required":false},)g"
        R"g({"description":"Display; default: the one under the mouse pointer","kind":"string",)g"
        R"g("name":"display_uuid","required":false},)g"
        R"g({"description":"Layout node (see schema)","kind":"object","name":"layout","required":true,)g"
        R"g("schemaJSON":{"description":"A layout node: {\"tabs\":[items]} (one container, items as )g"
        R"g(tabs), {\"split\":\"horizontal\"|\"vertical\",\"ratio\":60,\"first\":node,\"second\":node} )g"
        R"g((horizontal = side by side, first is left; vertical = stacked, first is top; ratio = the )g"
        R"g(first pane's share in percent, default 50), {\"split\":\"horizontal\",\"panes\":)g"
        R"g([node+{\"size\":50}, node, node]} (any number of panes; size in percent; panes without )g"
        R"g(a size share the rest equally; default all equal), or a single item (a one-tab )g"
        R"g(container). Items: {\"app\":\"Notion\",\"new_window\":true} | {\"url\":\"https://…\"} | )g"
        R"g({\"terminal\":{\"command\":\"claude\",\"cwd\":\"~/dev\",\"app\":\"iTerm\"}} | )g"
        R"g({\"window\":123}.","properties":{"app":{"type":"string"},"first":{"type":"object"},)g"
        R"g("new_window":{"type":"boolean"},"panes":{"description":"n-way split; each pane may add )g"
        R"g(\"size\" in percent","items":{"type":"object"},"type":"array"},)g"
        R"g("ratio":{"description":"first pane's share, percent (default 50)","type":"number"},)g"
        R"g("second":{"type":"object"},"size":{"type":"number"},)g"
        R"g("split":{"enum":["horizontal","vertical"],"type":"string"},)g"
        R"g("tabs":{"items":{"type":"object"},"type":"array"},)g"
        R"g("terminal":{"properties":{"app":{"type":"string"},"command":{"type":"string"},)g"
        R"g("cwd":{"type":"string"}},"type":"object"},"url":{"type":"string"},)g"
        R"g("window":{"type":"integer"}},"type":"object"}}]})g");
    // The schema text keeps its own key order: type, description, properties.
    const auto& schema = *AIToolCatalog::tool("arrange")->parameters[2].schemaJSON;
    // Looks at the raw schema text, because goldenForm sorts the keys and so cannot show their
    // order.
    EXPECT_TRUE(schema.starts_with(R"({"type":"object","description":"A layout node: )"));
    // The quote at the start of the pattern closes the description, so this proves that properties
    // follows it directly and that tabs is the first property, although the sorted golden text
    // lists app first.
    EXPECT_NE(schema.find(R"(","properties":{"tabs":)"), std::string::npos);
}

// Runs one tool call and reduces it to a string: an unknown tool, "error: " with the message, the
// word describeDesktop, or the command as JSON. An unknown name therefore shows as an ordinary
// mismatch in the table instead of a null dereference.
std::string outcome(const std::string& toolName, const std::string& arguments) {
    const AITool* tool = AIToolCatalog::tool(toolName);
    if (!tool) return "no tool " + toolName;
    auto action = tool->action(catalogObject(arguments));
    if (!action) return "error: " + action.error().message;
    // This kind of action is answered by name before the line below, which dereferences
    // commandIfAny() and so relies on a command being there.
    if (action->isDescribeDesktop()) return "describeDesktop";
    return *encodeJSON(*action->commandIfAny(), JSONStyle::compactSorted());
}

// Unusable input is treated in three ways. Some values fall back: an axis other than vertical
// means horizontal, any direction but next goes backward, and text given for a boolean yields the
// default. Others are refused, such as an unknown edge or mode, a ratio given as text, or a
// screenshot path that is not absolute or does not end in .png. A split ratio out of range is
// clamped to 0.1 to 0.9, so 0.05 becomes 0.1 and 1.5 becomes 0.9. Keywords and the .png ending
// ignore letter case.
TEST(AIToolCatalog, BuildsItsCommandWithDefaultsClampsAndMessages) {
    struct Case {
        const char* tool;
        const char* arguments;
        // Either the encoded command or the error text, in the form the outcome function returns;
        // inside the table the member hides nothing, as the function is called outside the struct.
        const char* outcome;
    };
    // Some rows show values that change on the way. set_floating_shown is inverted, so shown false
    // gives putAway true, while the text "false" counts as the default true and gives putAway
    // false. heard_as is split at commas, trimmed and stripped of empty parts: " said ,, zedd\t,"
    // leaves said and zedd. An insert_index of 2.7 becomes 2, but the text "2" is dropped and the
    // key left out. pin_app uses the bundle id when app_name is absent, and a lone arrange item is
    // wrapped as a one-tab container.
    const Case cases[] = {
        {"describe_desktop", R"({"anything":1})", "describeDesktop"},
        {"get_state", R"({"x":[]})", R"({"getState":{}})"},
        {"switch_workspace", R"({"target":2})", R"({"switchWorkspace":{"target":"2"}})"},
        {"switch_workspace", R"({"target":null})", "error: Missing target"},
        {"swipe_workspace", R"({"direction":"NeXt"})",
         R"({"swipeWorkspace":{"forward":true,"tracked":false}})"},
        {"swipe_workspace", R"({"direction":"previous"})",
         R"({"swipeWorkspace":{"forward":false,"tracked":false}})"},
        {"swipe_workspace", R"({"direction":"sideways"})",
         R"({"swipeWorkspace":{"forward":false,"tracked":false}})"},
        {"rename_workspace", R"({"target":"1"})", "error: Missing new_name"},
        {"rename_workspace", R"({"new_name":"x"})", "error: Missing target"},
        {"save_workspace", R"({"name":"S"})",
         R"({"saveWorkspace":{"launchMissingApps":true,"name":"S"}})"},
        {"save_workspace", R"({"name":"S","launch_missing_apps":0})",
         R"({"saveWorkspace":{"launchMissingApps":false,"name":"S"}})"},
        {"move_window", R"({"window_id":"12","workspace":"Dev"})",
         R"({"moveWindow":{"windowID":12,"workspaceTarget":"Dev"}})"},
        {"move_window", R"({"window_id":-3,"workspace":"Dev"})",
         "error: window_id must be a window id"},
        {"pin_window", R"({"window_id":5,"pinned":"no"})",
         R"({"pinWindow":{"pinned":true,"windowID":5}})"},
        {"tile_window", R"({"window_id":1,"target_window_id":2,"axis":"VERTICAL"})",
         R"({"tileWindow":{"axis":"vertical","targetWindowID":2,"windowID":1}})"},
        {"tile_window", R"({"window_id":1,"target_window_id":2,"axis":"stacked"})",
         R"({"tileWindow":{"axis":"horizontal","targetWindowID":2,"windowID":1}})"},
        {"tile_window", R"({"window_id":1,"target_window_id":2})",
         R"({"tileWindow":{"axis":"horizontal","targetWindowID":2,"windowID":1}})"},
        {"split_pane_with_window", R"({"window_id":1,"target_pane_id":"P","edge":"Top"})",
         R"({"splitPaneWithWindow":{"edge":"top","targetPaneID":"P","windowID":1}})"},
        {"split_pane_with_window", R"({"window_id":1,"target_pane_id":"P","edge":"middle"})",
         "error: edge has an unknown value"},
        {"split_pane_with_window", R"({"window_id":"x","target_pane_id":"P","edge":"middle"})",
         "error: window_id must be a window id"},
        {"move_tab_to_pane", R"({"window_id":1,"target_pane_id":"P"})",
         R"({"moveTabToPane":{"targetPaneID":"P","windowID":1}})"},
        {"move_tab_to_pane", R"({"window_id":1,"target_pane_id":"P","insert_index":"2"})",
         R"({"moveTabToPane":{"targetPaneID":"P","windowID":1}})"},
        {"move_tab_to_pane", R"({"window_id":1,"target_pane_id":"P","insert_index":2.7})",
         R"({"moveTabToPane":{"insertIndex":2,"targetPaneID":"P","windowID":1}})"},
        {"select_tab", R"({"pane_id":"P","index":"3"})", "error: index must be an integer"},
        {"cycle_tab", R"({"pane_id":"P","delta":-1})", R"({"cycleTab":{"delta":-1,"paneID":"P"}})"},
        {"reorder_tab", R"({"pane_id":"P","from_index":0,"to_index":2})",
         R"({"reorderTab":{"fromIndex":0,"paneID":"P","toIndex":2}})"},
        {"set_split_ratio", R"({"split_id":"S","ratio":0.05})",
         R"({"resizePane":{"ratio":0.1,"splitID":"S"}})"},
        {"set_split_ratio", R"({"split_id":"S","ratio":1.5})",
         R"({"resizePane":{"ratio":0.9,"splitID":"S"}})"},
        {"set_split_ratio", R"({"split_id":"S","ratio":0.5})",
         R"({"resizePane":{"ratio":0.5,"splitID":"S"}})"},
        {"set_split_ratio", R"({"split_id":"S","ratio":"0.5"})", "error: ratio must be a number"},
        {"toggle_zoom_pane", R"({"display_uuid":"D"})",
         R"({"toggleZoomPane":{"displayUUID":"D"}})"},
        {"pin_display", R"({"display_uuid":"D","pinned":false})",
         R"({"pinDisplay":{"displayUUID":"D","pinned":false}})"},
        {"set_display_mode", R"({"display_uuid":"D","mode":"Floating"})",
         R"({"setDisplayMode":{"displayUUID":"D","mode":"floating"}})"},
        {"set_display_mode", R"({"display_uuid":"D","mode":"TILED"})",
         R"({"setDisplayMode":{"displayUUID":"D","mode":"tiled"}})"},
        {"set_display_mode", R"({"display_uuid":"D","mode":"float"})",
         "error: mode has an unknown value"},
        {"pin_app", R"({"bundle_id":"com.x","workspace":"2"})",
         R"({"pinApp":{"appName":"com.x","bundleID":"com.x","moveOpenWindows":true,"workspaceTarget":"2"}})"},
        {"pin_app",
         R"({"bundle_id":"com.x","workspace":"2","app_name":"X","move_open_windows":false})",
         R"({"pinApp":{"appName":"X","bundleID":"com.x","moveOpenWindows":false,"workspaceTarget":"2"}})"},
        {"float_app", R"({"app":"Calculator"})",
         R"({"floatApp":{"floating":true,"name":"Calculator"}})"},
        {"set_floating_shown", R"({"shown":false})", R"({"setFloatingPutAway":{"putAway":true}})"},
        {"set_floating_shown", R"({"shown":"false"})",
         R"({"setFloatingPutAway":{"putAway":false}})"},
        {"launch_app", R"({"app":"Notes"})", R"({"openItem":{"_0":{"app":"Notes"}}})"},
        {"launch_app", R"({"app":"Notes","new_window":false})",
         R"({"openItem":{"_0":{"app":"Notes","new_window":false}}})"},
        {"open_url", R"({"url":"https://x.y/a"})",
         R"({"openItem":{"_0":{"url":"https://x.y/a"}}})"},
        {"open_url", R"({"url":"x.y"})", "error: not a web address: x.y"},
        {"open_terminal", "{}", R"({"openItem":{"_0":{"terminal":{}}}})"},
        {"open_terminal", R"({"command":"claude","cwd":"~/dev","app":7})",
         R"({"openItem":{"_0":{"terminal":{"app":"7","command":"claude","cwd":"~/dev"}}}})"},
        {"set_voice_word", R"({"text":"Zed"})", R"({"setVoiceWord":{"heardAs":[],"text":"Zed"}})"},
        {"set_voice_word", R"({"text":"Zed","heard_as":" said ,, zedd\t,"})",
         R"({"setVoiceWord":{"heardAs":["said","zedd"],"text":"Zed"}})"},
        {"capture_screenshot", R"({"path":"/tmp/Shot.PNG"})",
         R"({"captureScreenshot":{"path":"/tmp/Shot.PNG"}})"},
        {"capture_screenshot", R"({"path":"shots/a.png"})",
         "error: path must be an absolute .png path"},
        {"capture_screenshot", R"({"path":"/tmp/a.jpg"})",
         "error: path must be an absolute .png path"},
        {"capture_screenshot", R"({"path":"/tmp/a.png.txt"})",
         "error: path must be an absolute .png path"},
        {"arrange", R"({"workspace":"Dev","layout":"{\"app\":\"Notes\"}"})",
         R"({"arrange":{"_0":{"layout":{"tabs":[{"app":"Notes"}]},"workspace":"Dev"}}})"},
        {"arrange", R"({"layout":{"tabs":[]}})", "error: layout has no items"},
        {"arrange", R"({"layout":{"url":"ftp://x"}})", "error: not a web address: ftp://x"},
        {"arrange", R"({"layout":{"split":"up","first":{},"second":{}}})",
         "error: invalid layout: layout.split: split is horizontal or vertical"},
        {"arrange", R"({"workspace":"W"})", "error: Missing layout"},
    };
    // The tool and its arguments are printed on a mismatch, since many rows share a tool name and
    // the outcome alone would not identify the row.
    for (const auto& [tool, arguments, expected] : cases)
        EXPECT_EQ(outcome(tool, arguments), expected) << tool << " " << arguments;
}

// Unknown keys must not make a call fail, even with null or array values, so a caller that invents
// arguments for a tool without parameters still gets its action.
TEST(AIToolCatalog, ParameterlessToolsTakeAnyArguments) {
    for (const auto& tool : AIToolCatalog::all()) {
        // Tools whose parameters are all optional, such as open_terminal, are skipped as well,
        // because their list is not empty.
        if (!tool.parameters.empty()) continue;
        EXPECT_TRUE(tool.action(catalogObject(R"({"unexpected":[1,2],"x":null})")).ok())
            << tool.name;
    }
}

}  // namespace
}  // namespace orvane
