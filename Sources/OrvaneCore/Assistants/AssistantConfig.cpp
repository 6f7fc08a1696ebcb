/*
 * Decides whether a configuration file is connected and prepares the edit that changes this,
 * without writing anything. Both methods read the file through AssistantFolder and hand its bytes
 * to the TOML or JSON editor, whose empty result means that the file already has the wanted state.
 * Refusals and file errors travel in one Error type, which description turns into text.
 */
#include "Assistants/AssistantConfig.h"

#include "Assistants/AssistantFolder.h"
#include "Support/Overloaded.h"

namespace orvane {

std::string_view message(AssistantConfig::Failure failure) {
    using F = AssistantConfig::Failure;
    switch (failure) {
        case F::invalid:
            return "Invalid or unsupported configuration. Review the file manually.";
        case F::conflict:
            return "The orvane entry is customized or belongs to another server. Review it "
                   "manually.";
        case F::changed:
            return "Configuration changed. Review the current file before retrying.";
        case F::unsafe:
            return "Expected a regular file, not a link or directory.";
        case F::backup:
            return "The backup is missing, damaged or for a different file.";
        case F::recovery:
            return "Concurrent edit detected. Review the .orvane- files in the configuration "
                   "folder.";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string description(const AssistantConfig::Error& error) {
    return std::visit(
        Overloaded{[](AssistantConfig::Failure failure) { return std::string(message(failure)); },
                   [](const FileError& failure) { return failure.description(); }},
        error);
}

Result<bool, AssistantConfig::Error> AssistantConfig::connected() const {
    auto file = AssistantFolder::examineFile(url);
    if (!file.ok()) return orvane::Failure{file.error()};
    if (!file->has_value()) return false;
    auto edit = isTOML() ? editTOML(**file, true) : editJSON(**file, true);
    // A customized entry therefore gives an error, not false.
    if (!edit.ok()) return orvane::Failure{Error{edit.error()}};
    return !edit->has_value();
}

Result<std::optional<AssistantConfig::Edit>, AssistantConfig::Error> AssistantConfig::prepare(
    bool connect) const {
    auto file = AssistantFolder::examineFile(url);
    if (!file.ok()) return orvane::Failure{file.error()};
    const std::optional<std::string>& before = *file;
    if (!before && !connect) return std::optional<Edit>();
    // The editors need a document to start from: a missing JSON file counts as an empty object, a
    // missing TOML file as empty text. An existing file is passed on as it is, even when empty.
    const std::string start = before ? *before : isTOML() ? std::string() : std::string("{}");

    auto edit = [&](std::string_view bytes) {
        return isTOML() ? editTOML(bytes, connect) : editJSON(bytes, connect);
    };
    auto first = edit(start);
    if (!first.ok()) return orvane::Failure{Error{first.error()}};
    if (!first->has_value()) return std::optional<Edit>();
    // The edited file must already be in the state asked for; an edit that would change it
    // again means the editor misread the file.
    auto second = edit(**first);
    if (!second.ok()) return orvane::Failure{Error{second.error()}};
    if (second->has_value()) return orvane::Failure{Error{AssistantConfig::Failure::invalid}};
    // `before`, not `start`, goes into the edit, so a file that was missing is still recorded as
    // absent and not as "{}".
    return std::optional<Edit>(Edit{*this, before, std::move(**first)});
}

}  // namespace orvane
