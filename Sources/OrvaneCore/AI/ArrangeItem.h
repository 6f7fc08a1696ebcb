#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Codec/JSONField.h"

namespace orvane {

/// One thing an arrange request opens or places: an application, a web page, a terminal or
/// an existing window.
/// An application by name or bundle identifier; `newWindow` asks for another window when
/// the application already runs.
struct ArrangeApp {
    std::string name;
    bool newWindow = true;
    bool operator==(const ArrangeApp&) const = default;
};
/// A web page, opened in a new window of the default browser.
struct ArrangeURL {
    std::string text;
    bool operator==(const ArrangeURL&) const = default;
};
/// A new terminal window; absent fields take the opener's defaults.
struct ArrangeTerminal {
    std::optional<std::string> command;
    std::optional<std::string> cwd;
    std::optional<std::string> app;
    bool operator==(const ArrangeTerminal&) const = default;
};
/// An existing window.
struct ArrangeWindow {
    uint32_t windowID = 0;
    bool operator==(const ArrangeWindow&) const = default;
};

/// One thing an arrange request opens or places.
struct ArrangeItem {
    using App = ArrangeApp;
    using URL = ArrangeURL;
    using Terminal = ArrangeTerminal;
    using Window = ArrangeWindow;

    std::variant<App, URL, Terminal, Window> value;

    bool isTerminal() const { return std::holds_alternative<Terminal>(value); }
    /// Names the item in reports: "app Mail", "url https://…", "terminal (iTerm) claude",
    /// "window 42".
    std::string label() const;
    bool operator==(const ArrangeItem&) const = default;
};

/// {"app": name, "new_window": false} (the flag only when false), {"url": text},
/// {"terminal": {"command", "cwd", "app"}} or {"window": number}; read in that order of
/// precedence.
template <>
struct JSONCodec<ArrangeItem> {
    static void write(JSONWriter& writer, const ArrangeItem& item);
    static ArrangeItem read(const JSONReader& reader);
};

}  // namespace orvane
