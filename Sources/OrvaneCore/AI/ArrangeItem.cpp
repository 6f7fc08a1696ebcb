/*
 * Translates one arrange item to and from its JSON object and names it for reports. Writing and
 * labelling visit the held alternative, with the window as the final branch in both. Reading picks
 * the kind by the first key found, so an object with several kinds of key yields one item. The
 * terminal is read leniently, where the other kinds fail on a value they cannot read.
 */
#include "AI/ArrangeItem.h"

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

// The terminal's details as JSON fields. Writing and reading share this one list, so a key changed
// here changes in both directions.
struct TerminalFields {
    std::optional<std::string> command;
    std::optional<std::string> cwd;
    std::optional<std::string> app;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("command", &TerminalFields::command),
                          jsonField("cwd", &TerminalFields::cwd),
                          jsonField("app", &TerminalFields::app)};
    }
};

// Looks at names alone, whatever the value, so a terminal key counts even when its value is null.
bool hasKey(const JSONReader& object, std::string_view key) {
    for (const auto& [name, value] : object.members()) {
        if (name == key) return true;
    }
    return false;
}

}  // namespace

void JSONCodec<ArrangeItem>::write(JSONWriter& w, const ArrangeItem& item) {
    w.beginObject();
    std::visit(
        [&](const auto& held) {
            using Case = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Case, ArrangeItem::App>) {
                w.key("app");
                writeJSON(w, held.name);
                // Left out when true because the reader takes an absent flag as true; writing only
                // the exception still reads back to the same item.
                if (!held.newWindow) {
                    w.key("new_window");
                    w.value(false);
                }
            } else if constexpr (std::is_same_v<Case, ArrangeItem::URL>) {
                w.key("url");
                writeJSON(w, held.text);
            } else if constexpr (std::is_same_v<Case, ArrangeItem::Terminal>) {
                w.key("terminal");
                writeJSON(w, TerminalFields{held.command, held.cwd, held.app});
            } else {
                w.key("window");
                writeJSON(w, held.windowID);
            }
        },
        item.value);
    w.endObject();
}

ArrangeItem JSONCodec<ArrangeItem>::read(const JSONReader& r) {
    if (!r.isObject()) r.fail("expected an object");
    if (r.member("app")) {
        ArrangeItem::App app{readMember<std::string>(r, "app"),
                             readOptionalMember<bool>(r, "new_window").value_or(true)};
        return ArrangeItem{std::move(app)};
    }
    if (r.member("url")) return ArrangeItem{ArrangeItem::URL{readMember<std::string>(r, "url")}};
    if (hasKey(r, "terminal")) {
        // A terminal whose details cannot be read opens with the defaults.
        ArrangeItem::Terminal terminal;
        if (auto value = r.member("terminal")) {
            // The details are taken over together once the whole object has read; otherwise the
            // terminal keeps all three fields absent.
            if (auto fields = readJSON<TerminalFields>(*value)) {
                terminal = {std::move(fields->command), std::move(fields->cwd),
                            std::move(fields->app)};
                // An empty command counts as no command, so {"terminal": {"command": ""}} equals a
                // plain terminal. The directory and application are kept as read, even when empty.
                if (terminal.command && terminal.command->empty()) terminal.command.reset();
            }
        }
        return ArrangeItem{std::move(terminal)};
    }
    // The test below is for presence and not for the number, so window 0 is accepted.
    auto window = readOptionalMember<uint32_t>(r, "window");
    if (!window) r.fail("an item needs app, url, terminal or window");
    return ArrangeItem{ArrangeItem::Window{*window}};
}

}  // namespace orvane

namespace orvane {

// The terminal's working directory is not part of its label: two terminals that differ only there
// read the same.
std::string ArrangeItem::label() const {
    return std::visit(
        [](const auto& held) -> std::string {
            using Case = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Case, ArrangeItem::App>) {
                return "app " + held.name;
            } else if constexpr (std::is_same_v<Case, ArrangeItem::URL>) {
                return "url " + held.text;
            } else if constexpr (std::is_same_v<Case, ArrangeItem::Terminal>) {
                std::string label = "terminal";
                if (held.app) label += " (" + *held.app + ")";
                if (held.command) label += " " + *held.command;
                return label;
            } else {
                return "window " + std::to_string(held.windowID);
            }
        },
        value);
}

}  // namespace orvane
