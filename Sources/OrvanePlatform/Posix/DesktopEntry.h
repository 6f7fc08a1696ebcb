#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Result.h"

namespace orvane::platform {

/// The "[Desktop Entry]" group of one freedesktop.org desktop entry file: on Linux, what an
/// application bundle is elsewhere. Only the keys this system uses are kept; values of
/// string type are unescaped ("\s", "\n", "\t", "\r", "\\").
struct DesktopEntry {
    std::string type;
    /// "Name", or its translation for the locale when the file has one.
    std::string name;
    std::string exec;
    /// "Exec" split into the program and its arguments, field codes still in place.
    std::vector<std::string> arguments;
    std::optional<std::string> tryExec;
    std::optional<std::string> startupWMClass;
    std::optional<std::string> icon;
    std::vector<std::string> mimeTypes;
    std::vector<std::string> categories;
    bool hidden = false;
    bool noDisplay = false;
    bool terminal = false;

    bool isApplication() const { return type == "Application"; }

    /// Reads a file's text. Fails with the reason for text that is no desktop entry: no
    /// leading "[Desktop Entry]" group, a line that is neither a group, a key nor a comment,
    /// a missing "Type" or "Name", an application without "Exec" or with one that cannot be
    /// split. `locales` are the translation suffixes to prefer, best first ("de_CH", "de").
    static Result<DesktopEntry, std::string> parse(std::string_view text,
                                                   const std::vector<std::string>& locales = {});

    /// Splits an (unescaped) "Exec" value into arguments: separated by spaces, an argument
    /// in double quotes keeps its spaces, and inside quotes a backslash takes the next
    /// '"', '`', '$' or '\' literally. Nothing else has a meaning: no shell ever reads it.
    /// Fails on an unterminated quote or an empty command.
    static Result<std::vector<std::string>, std::string> splitExec(std::string_view exec);

    /// The command line to run: the arguments with their field codes expanded. "%u"/"%f" take
    /// the first of `targets`, "%U"/"%F" all of them (an argument that is only one of these
    /// goes when there are none), "%i" the icon option, "%c" the name, "%k" `entryPath`,
    /// "%%" a percent sign; the deprecated and unknown codes are removed. `options` go just
    /// before the first argument that takes targets ("firefox %u" with "-new-window" gives
    /// "firefox -new-window URL"); with no such argument, options and then targets go last.
    std::vector<std::string> commandLine(const std::vector<std::string>& targets,
                                         std::string_view entryPath,
                                         const std::vector<std::string>& options = {}) const;
    /// Whether "Exec" has a field code that takes the targets, and whether it takes many.
    bool takesTargets() const;
    bool takesManyTargets() const;
};

/// The translation suffixes of the messages locale ($LC_ALL, $LC_MESSAGES, $LANG), best
/// first: "de_CH@euro" gives "de_CH@euro", "de_CH", "de@euro", "de".
std::vector<std::string> messageLocales();

}  // namespace orvane::platform
