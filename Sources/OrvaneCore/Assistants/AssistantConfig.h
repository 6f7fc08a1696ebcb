#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "Codec/JSONField.h"
#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// The editor of one AI assistant's configuration file: registers the `orvane-mcp` helper
/// under the member (JSON) or table (TOML) "orvane", or removes it, by the smallest text edit
/// that keeps every other byte. The file belongs to another program, so anything the editor
/// does not fully understand is refused rather than guessed at, and an entry "orvane" that
/// differs from ours is never overwritten or deleted.
///
/// The file is TOML exactly when `key` is "mcp_servers"; every other key means JSON. No state,
/// no locks: two edits of the same assistant must not run at the same time (callers run them
/// one after another).
struct AssistantConfig {
    /// The editor's own refusals; each carries its user-facing message (`message`).
    enum class Failure { invalid, conflict, changed, unsafe, backup, recovery };
    /// A refusal, or a failing system call with its errno.
    using Error = std::variant<Failure, FileError>;

    struct Edit;
    struct Receipt;

    std::filesystem::path url;      ///< the configuration file, tilde already expanded
    std::filesystem::path backups;  ///< this assistant's folder of backups and the receipt
    std::string key;                ///< the root key listing MCP servers
    std::string binary;             ///< absolute path of the helper to register

    bool isTOML() const { return key == "mcp_servers"; }

    /// True exactly when a connect edit would change nothing; a missing file gives false.
    Result<bool, Error> connected() const;
    /// The edit that connects (true) or disconnects (false); nothing when no change is needed.
    /// The edit remembers the bytes it was computed from and is refused later if they changed.
    Result<std::optional<Edit>, Error> prepare(bool connect) const;

    /// Undoes the edit named by the receipt, once.
    Result<void, Error> rollback() const;
    /// Whether something (following links) exists at the receipt's path.
    bool hasBackup() const;

    /// Writes `after` in place of a file that must still hold `before` (absent: missing),
    /// keeping a backup and the receipt for one step of undo.
    Result<void, Error> save(const std::optional<std::string>& before,
                             const std::string& after) const;
    /// Atomically puts `after` (absent: removal) in place of a file that must hold `before`,
    /// through an exclusive temporary file and an exchange, then checks what was swapped out.
    Result<void, Error> replace(const std::optional<std::string>& before,
                                const std::optional<std::string>& after) const;

    // The format edits: the new bytes, nothing when no change is needed, or a refusal.
    Result<std::optional<std::string>, Failure> editJSON(std::string_view bytes,
                                                         bool connect) const;
    Result<std::optional<std::string>, Failure> editTOML(std::string_view bytes,
                                                         bool connect) const;

    // The TOML subset's helpers.
    static Result<std::string, Failure> uncomment(std::string_view line);
    static std::optional<std::string> tomlString(std::string_view text);
    static bool validValue(std::string_view text);
    static bool bare(std::string_view text);

    /// The receipt's file name inside `backups`.
    static constexpr std::string_view receiptName = "latest.json";
    /// The prefix of the temporary file beside the configuration file.
    static constexpr std::string_view temporaryPrefix = ".orvane-";

    bool operator==(const AssistantConfig&) const = default;
};

/// The user-facing text of a refusal.
std::string_view message(AssistantConfig::Failure failure);
/// A refusal's message, or the failing call's "<path>: <system text>".
std::string description(const AssistantConfig::Error& error);

/// A prepared change of one configuration file.
struct AssistantConfig::Edit {
    AssistantConfig config;
    std::optional<std::string> before;  ///< the file's bytes when computed; absent: no file
    std::string after;

    /// Writes the edit (`config.save(before, after)`).
    Result<void, Error> apply() const { return config.save(before, after); }

    bool operator==(const Edit&) const = default;
};

/// What the most recent edit replaced and wrote: digests are SHA-256 in Base64, "original"
/// is empty when the edit created the file.
struct AssistantConfig::Receipt {
    std::string path;
    std::string id;
    std::string original;
    std::string written;

    bool operator==(const Receipt&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("path", &Receipt::path), jsonField("id", &Receipt::id),
                          jsonField("original", &Receipt::original),
                          jsonField("written", &Receipt::written)};
    }
};

}  // namespace orvane
