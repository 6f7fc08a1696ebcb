// The tools that shape layouts, keep apps, open things, teach voice words and check the
// desktop.

#include <algorithm>

#include "AI/ArrangeSpec.h"
#include "AITools/AIToolCatalog+Groups.h"
#include "Model/VoiceWord.h"
#include "Support/UnicodeText.h"

namespace orvane::aitoolcatalog {

using namespace commands;

namespace {

/// The `layout` parameter's own schema; its description is the one clients see.
constexpr const char* arrangeLayoutSchema =
    R"json({"type":"object","description":"A layout node: {\"tabs\":[items]} (one container, items as tabs), {\"split\":\"horizontal\"|\"vertical\",\"ratio\":60,\"first\":node,\"second\":node} (horizontal = side by side, first is left; vertical = stacked, first is top; ratio = the first pane's share in percent, default 50), {\"split\":\"horizontal\",\"panes\":[node+{\"size\":50}, node, node]} (any number of panes; size in percent; panes without a size share the rest equally; default all equal), or a single item (a one-tab container). Items: {\"app\":\"Notion\",\"new_window\":true} | {\"url\":\"https://…\"} | {\"terminal\":{\"command\":\"claude\",\"cwd\":\"~/dev\",\"app\":\"iTerm\"}} | {\"window\":123}.",)json"
    R"json("properties":{"tabs":{"type":"array","items":{"type":"object"}},"split":{"type":"string","enum":["horizontal","vertical"]},"ratio":{"type":"number","description":"first pane's share, percent (default 50)"},"first":{"type":"object"},"second":{"type":"object"},"panes":{"type":"array","items":{"type":"object"},"description":"n-way split; each pane may add \"size\" in percent"},"size":{"type":"number"},"app":{"type":"string"},"new_window":{"type":"boolean"},"url":{"type":"string"},"terminal":{"type":"object","properties":{"command":{"type":"string"},"cwd":{"type":"string"},"app":{"type":"string"}}},"window":{"type":"integer"}}})json";

// Tests the form of the path alone and does not look at the disk. "/tmp/Shot.PNG" passes because
// the ending is compared in lowercase; "~/shot.png" and "shots/a.png" fail because the path must
// begin at the root.
bool isAbsolutePNGPath(const std::string& path) {
    return path.starts_with("/") && UnicodeText::lowercased(path).ends_with(".png");
}

}  // namespace

// Displays, panes and splits are named by text ids that are passed on without a lookup. Failures
// are reported in the order of the reads, so the id is read before the value that goes with it.
std::vector<AITool> layoutTools() {
    return {
        AITool{"set_split_ratio",
               "Move a split divider: ratio is the first side's share (0.1-0.9).",
               {{"split_id", Kind::string, "Split id (see describe_desktop splits)", required},
                {"ratio", Kind::number, "First side's share", required}},
               build([](const Reads& r) {
                   // Reading the id in its own statement makes a missing split_id the reported
                   // failure even when the ratio is missing as well.
                   std::string splitID = r.string("split_id");
                   // A share outside the range is pulled to the nearest end instead of refused:
                   // 0.05 gives 0.1 and 0.97 gives 0.9. The share is a fraction here, unlike the
                   // percent of the arrange layout, so 60 would also end at 0.9. std::clamp
                   // returns a reference to one of its temporary arguments, which is fine within
                   // this expression but would dangle if bound to a reference variable.
                   return ResizePane{std::move(splitID), std::clamp(r.number("ratio"), 0.1, 0.9)};
               })},
        AITool{"toggle_zoom_pane",
               "Let one container fill its display, or restore the layout (omit pane_id to "
               "restore).",
               {{"display_uuid", Kind::string, "Display uuid", required},
                {"pane_id", Kind::string, "Container to zoom", optional}},
               build([](const Reads& r) {
                   // Without a pane id the command carries none, which is the request to restore
                   // the layout. A null pane_id counts as absent and so restores too.
                   return ToggleZoomPane{r.string("display_uuid"), r.optionalString("pane_id")};
               })},
        AITool{"pin_display",
               "Freeze a display: it keeps showing exactly what it shows now while the other "
               "displays switch workspace (pinned=false unfreezes; it then shows the workspace "
               "on show).",
               {{"display_uuid", Kind::string, "Display uuid", required},
                {"pinned", Kind::boolean, "Frozen", required}},
               build([](const Reads& r) {
                   // An absent `pinned` freezes the display; unfreezing needs an explicit false or
                   // 0.
                   return PinDisplay{r.string("display_uuid"), r.boolean("pinned", true)};
               })},
        AITool{"set_display_mode",
               "Tile a display's windows into containers, or let them float, on the active "
               "workspace.",
               {{"display_uuid", Kind::string, "Display uuid", required},
                {"mode", Kind::string, "tiled or floating", required,
                 std::vector<std::string>{"tiled", "floating"}}},
               build([](const Reads& r) {
                   // Read before the mode, so a missing display is reported ahead of a missing or
                   // unknown mode.
                   std::string displayUUID = r.string("display_uuid");
                   // "Tiled" and "TILED" match as well, since the text is lowercased before it is
                   // compared with the raw values.
                   auto mode =
                       enumFromRawValue<DisplayMode>(UnicodeText::lowercased(r.string("mode")));
                   // Two failures are kept apart: a missing mode has already ended the build with
                   // "mode must be a string", while text that matches no raw value gets this
                   // message.
                   if (!mode) throw AIToolError{"mode has an unknown value"};
                   return SetDisplayMode{std::move(displayUUID), *mode};
               })},
        plainTool<RetileActiveDisplay>("retile_active_display",
                                       "Recompute and apply container frames and tab bars."),
        plainTool<TidyAllDisplays>(
            "tidy_all_displays",
            "Rescue off-screen windows on every display and rebuild tidy tiled layouts."),
        plainTool<ToggleOverview>("toggle_overview",
                                  "Open or close the Overview (every workspace at a glance)."),
    };
}

// Switches in this group fall back to true when absent, so a call that names just the app gives
// the positive form of the tool. set_floating_shown turns its argument round, because its command
// says "put away": shown=true, or no value, gives false, and shown=false gives true.
std::vector<AITool> appTools() {
    return {
        AITool{
            "pin_app",
            "Keep an app on a workspace: its open windows move there now and new ones open "
            "there.",
            {{"bundle_id", Kind::string, "App bundle id (see describe_desktop windows)", required},
             {"workspace", Kind::string, "Workspace id or name", required},
             {"app_name", Kind::string, "Display name (default: bundle id)", optional},
             {"move_open_windows", Kind::boolean, "Move its open windows there now (default true)",
              optional}},
            build([](const Reads& r) {
                // Kept in a variable because it is used twice, as the id and as the default
                // display name.
                std::string bundleID = r.string("bundle_id");
                // value_or() takes a copy of the id, so this has to come before the id is moved
                // into the command below. With bundle_id "com.example.app" and no app_name, both
                // fields hold "com.example.app".
                std::string appName = r.optionalString("app_name").value_or(bundleID);
                // Read after the name, which cannot fail, so a missing workspace is reported once
                // the bundle id has been found.
                std::string workspace = r.string("workspace");
                // The moves are the last uses of the three strings. The boolean is read last and
                // has no failure, so nothing can end the build once the strings have been given
                // away.
                return PinApp{std::move(bundleID), std::move(appName), std::move(workspace),
                              r.boolean("move_open_windows", true)};
            })},
        AITool{"unpin_app",
               "Stop keeping an app on a workspace.",
               {{"bundle_id", Kind::string, "App bundle id", required}},
               build([](const Reads& r) { return UnpinApp{r.string("bundle_id")}; })},
        plainTool<ShowAppPins>("show_app_pins", "Open the App Pins window for the user."),
        AITool{"float_app",
               "Make an app a Floating App (its windows are tabs of the Floating container, at "
               "the centre over the layout, never tiled), or stop.",
               {{"app", Kind::string, "App name or bundle id", required},
                {"floating", Kind::boolean, "false: tile it again (default true)", optional}},
               build([](const Reads& r) {
                   // The app is passed on as written, name or bundle id; telling the two apart is
                   // not done here.
                   return FloatApp{r.string("app"), r.boolean("floating", true)};
               })},
        AITool{"open_centred",
               "Open an app with its container centred over the layout for a while (opening it "
               "if needed).",
               {{"app", Kind::string, "App name or bundle id", required}},
               build([](const Reads& r) { return OpenCentred{r.string("app")}; })},
        AITool{"set_floating_shown",
               "Show the Floating container, or put it away.",
               {{"shown", Kind::boolean, "true: show it; false: put it away", required}},
               build([](const Reads& r) { return SetFloatingPutAway{!r.boolean("shown", true)}; })},
    };
}

// Arrange carries a whole ArrangeSpec, while the three other tools each wrap one ArrangeItem in an
// OpenItem. They share the item types of the arrange language, so a change to those types affects
// both ways of opening things.
std::vector<AITool> openingTools() {
    return {
        AITool{
            "arrange",
            R"(Build a whole layout in one step: opens the apps, pages and terminals it names (new windows when the app allows; one-window apps like Slack are moved), waits for them, then tiles them on the workspace (created if missing) beside what is already there (half each), switches to it and focuses the terminal. Splits are 50/50 unless sized ("ratio":70, or "size" per pane). Example: {"workspace":"Dev","layout":{"split":"horizontal","first":{"tabs":[{"app":"Notion"},{"app":"Slack"},{"url":"https://docs.python.org/3/"}]},"second":{"terminal":{"command":"claude"}}}}. Returns what was placed and anything that failed.)",
            {{"workspace", Kind::string,
              "Workspace id or name (created if missing); default: the active one", optional},
             {"display_uuid", Kind::string, "Display; default: the one under the mouse pointer",
              optional},
             {"layout", Kind::object, "Layout node (see schema)", required, std::nullopt,
              std::string(arrangeLayoutSchema)}},
            build([](const Reads& r) {
                // The whole argument object is decoded at once instead of name by name. take()
                // hands out the decoded spec or throws its error, which build() turns into the
                // tool's failure.
                auto spec = Reads::take(r.arguments().decoded<ArrangeSpec>());
                // Has to stand between decoding and the move below: the rules are checked on a
                // complete spec, and a refused one does not become a command.
                Reads::check(spec.validate());
                return Arrange{std::move(spec)};
            })},
        AITool{"launch_app",
               "Open an app window (a new one when the app allows, else its existing one); it "
               "lands where Tindra puts new windows. Returns its window id.",
               {{"app", Kind::string, "App name or bundle id", required},
                {"new_window", Kind::boolean,
                 "Open another window when the app is running (default true)", optional}},
               build([](const Reads& r) {
                   // The innermost value names the app and whether to open another window. An
                   // absent new_window gives true, in line with the description.
                   return OpenItem{
                       ArrangeItem{ArrangeApp{r.string("app"), r.boolean("new_window", true)}}};
               })},
        AITool{
            "open_url",
            "Open a web page in a new window of the default browser. Returns its window id.",
            {{"url", Kind::string, "http(s) address", required}},
            build([](const Reads& r) {
                // Kept as a variable because it is needed twice: once inside the spec that is
                // validated, and once in the command.
                ArrangeItem item{ArrangeURL{r.string("url")}};
                // Refused exactly as the arrange language refuses the same address.
                Reads::check(
                    ArrangeSpec{std::nullopt, std::nullopt, ArrangeNode::tabs({item})}.validate());
                // The check above was given `item` as a named value, not moved, so the address is
                // still whole here and can be moved now.
                return OpenItem{std::move(item)};
            })},
        AITool{"open_terminal",
               "Open a new terminal window, optionally running a command. Returns its window "
               "id.",
               {{"command", Kind::string, "Command to run, e.g. claude", optional},
                {"cwd", Kind::string, "Folder (default: home)", optional},
                {"app", Kind::string, "Terminal, iTerm, Ghostty or Warp (default: Terminal)",
                 optional}},
               build([](const Reads& r) {
                   // All three parts are optional and remain none when absent, so the defaults
                   // named in the descriptions are not filled in here. None of these reads can
                   // fail: an object sent as `command` counts as no command, and a call without
                   // arguments still opens a terminal.
                   return OpenItem{ArrangeItem{ArrangeTerminal{r.optionalString("command"),
                                                               r.optionalString("cwd"),
                                                               r.optionalString("app")}}};
               })},
    };
}

// The name itself is required in both word tools, while the misheard forms are optional. Nothing
// here looks at the existing words, so adding and replacing make the same command.
std::vector<AITool> voiceTools() {
    return {
        AITool{"set_voice_word",
               "Teach voice commands a name they should hear right (a product, site, tool or "
               "person), replacing its entry if it exists. Current words: describe_desktop "
               "voiceWords.",
               {{"text", Kind::string, "The name as it should be written, e.g. OpenZeppelin",
                 required},
                {"heard_as", Kind::string,
                 R"(Comma-separated ways it gets misheard, e.g. "open zeppelin, open zeplin")",
                 optional}},
               build([](const Reads& r) {
                   // Read first, so a missing name ends the build before the misheard forms are
                   // looked at.
                   std::string text = r.string("text");
                   // The list arrives as one comma-separated text, and VoiceWord::spellings()
                   // makes the command's value from it. value_or() gives it a text to work on even
                   // when heard_as is absent. An array sent for heard_as reads as absent, because
                   // optionalString() accepts scalars alone.
                   return SetVoiceWord{
                       std::move(text),
                       VoiceWord::spellings(r.optionalString("heard_as").value_or(""))};
               })},
        AITool{"remove_voice_word",
               "Stop teaching voice commands a name.",
               {{"text", Kind::string, "The name", required}},
               build([](const Reads& r) { return RemoveVoiceWord{r.string("text")}; })},
        plainTool<ShowVoiceWords>("show_voice_words", "Open the Voice Words window for the user."),
    };
}

// The audit takes no arguments. The screenshot tool is the one here that can refuse a call, for a
// missing path or for one of the wrong form.
std::vector<AITool> diagnosticTools() {
    return {
        plainTool<Audit>(
            "audit_layout",
            "Compare Tindra's model with what is really on screen; lists any window out of "
            "place."),
        AITool{"capture_screenshot",
               "Save a PNG of each display (path gets -0, -1… per display).",
               {{"path", Kind::string, "Absolute .png path", required}},
               build([](const Reads& r) {
                   // Held in a variable so that it can be checked before it is moved into the
                   // command.
                   std::string path = r.string("path");
                   // The check runs before the command exists, so a bad path is reported to the
                   // client without a capture being asked for. It covers the path as given, before
                   // the per-display suffix is added: "/tmp/shot.png" passes, and "/tmp/shot" does
                   // not.
                   if (!isAbsolutePNGPath(path))
                       throw AIToolError{"path must be an absolute .png path"};
                   return CaptureScreenshot{std::move(path)};
               })},
    };
}

}  // namespace orvane::aitoolcatalog
