/*
 * Writes an edit to an assistant's file in a way that can be undone and that notices other
 * programs writing at the same time. `save` stores a backup and a receipt with digests of the old
 * and new contents, then calls `replace`; `rollback` reads that receipt, checks both files against
 * it and calls `replace` in the other direction. `replace` swaps names within one folder and
 * afterwards inspects what came out, taking the swap back if it was not the expected text. An
 * absent file is an empty optional throughout, which differs from an existing file of no bytes.
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Assistants/AssistantConfig.h"
#include "Assistants/AssistantDigest.h"
#include "Assistants/AssistantFolder.h"
#include "Assistants/AssistantReplaceHooks.h"
#include "Codec/JSONCodec.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

using Error = AssistantConfig::Error;
using Refusal = AssistantConfig::Failure;
using Examined = Result<std::optional<std::string>, Error>;

Result<void, Error> refuse(Refusal refusal) {
    return Failure{Error{refusal}};
}

Result<void, Error> systemError(const FileError& error) {
    return Failure{Error{error}};
}

/// Whether an examination failed with `unsafe`.
bool isUnsafe(const Examined& examined) {
    if (examined.ok()) return false;
    auto* refusal = std::get_if<Refusal>(&examined.error());
    return refusal && *refusal == Refusal::unsafe;
}

/// The receipt in the form other readers of it expect: compact, forward slashes escaped. A
/// "/" can only stand inside a string in JSON text, so escaping every one is exact. A path
/// that is not UTF-8 is written with replacement characters; it then names no file and the
/// undo refuses it.
std::string receiptText(const AssistantConfig::Receipt& receipt) {
    JSONStyle style = JSONStyle::compact();
    style.replaceInvalidUTF8 = true;
    auto encoded = encodeJSON(receipt, style);
    std::string out;
    for (char c : encoded.value()) {
        // The path /a/b thus becomes \/a\/b, which a JSON reader decodes to the same text.
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

/// A canonical upper-case UUID text: the only receipt identifiers that name a backup, so a
/// receipt cannot point the undo at any other file.
bool isCanonicalUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Dashes must stand at 8, 13, 18 and 23, giving groups of 8, 4, 4, 4 and 12. Lower-case
        // digits fail.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string backupName(const std::string& id) {
    return id + ".bak";
}

}  // namespace

Result<void, AssistantConfig::Error> AssistantConfig::save(const std::optional<std::string>& before,
                                                           const std::string& after) const {
    auto current = AssistantFolder::examineFile(url);
    if (!current.ok()) return orvane::Failure{current.error()};
    // The edit was computed from `before`, so writing it over anything newer would lose that
    // change. A file that has appeared or vanished also counts as changed.
    if (*current != before) return refuse(Refusal::changed);
    if (auto* hooks = AssistantReplaceHooks::current(); hooks && hooks->afterCheck) {
        hooks->afterCheck();
    }

    if (auto created = AssistantFolder::createDirectories(backups, 0700); !created.ok()) {
        return systemError(created.error());
    }
    auto folder = AssistantFolder::open(backups, false);
    if (!folder.ok()) {
        // Something other than a real folder in this place is refused as unsafe instead of being
        // reported as a system error.
        if (folder.error().code == ELOOP || folder.error().code == ENOTDIR) {
            return refuse(Refusal::unsafe);
        }
        return systemError(folder.error());
    }
    // The folder may have existed already with wider permissions, which creating it would not have
    // changed.
    if (auto mode = folder->setMode(0700); !mode.ok()) return systemError(mode.error());

    Receipt receipt{url.string(), makeUUID(),
                    before ? AssistantDigest::base64(AssistantDigest::sha256(*before)) : "",
                    AssistantDigest::base64(AssistantDigest::sha256(after))};

    if (before) {
        const std::string name = backupName(receipt.id);
        if (auto written = folder->createFile(name, *before, 0600, true); !written.ok()) {
            return systemError(written.error());
        }
        // The backup is read back and compared before the original is touched, as the undo depends
        // on it entirely.
        auto backup = folder->examine(name);
        if (!backup.ok()) return orvane::Failure{backup.error()};
        if (*backup != before) return refuse(Refusal::backup);
    }

    // The old receipt is held in memory so that a failed edit can put it back and the earlier undo
    // stays possible.
    auto previous = folder->examine(receiptName);
    if (!previous.ok()) return orvane::Failure{previous.error()};
    // Written before the file changes. If the program stops in between, the receipt's digest does
    // not match the file and `rollback` refuses; in the opposite order, a finished edit could be
    // left without an undo.
    if (auto written = folder->writeAtomically(receiptName, receiptText(receipt)); !written.ok()) {
        return systemError(written.error());
    }

    auto replaced = replace(before, after);
    if (replaced.ok()) return {};
    // The edit did not happen, so the receipt must not claim it did.
    auto restored = previous->has_value() ? folder->writeAtomically(receiptName, **previous)
                                          : folder->remove(receiptName);
    // A failure to put the receipt back is reported in place of the error that stopped the edit.
    if (!restored.ok()) return systemError(restored.error());
    return replaced;
}

// Moves the file from `before` to `after`, where an empty `before` creates it and an empty `after`
// deletes it. At least one must hold text, as there is otherwise nothing to rename.
Result<void, AssistantConfig::Error> AssistantConfig::replace(
    const std::optional<std::string>& before, const std::optional<std::string>& after) const {
    // A bare file name has an empty parent, which could not be opened as a folder.
    const std::filesystem::path parent = url.has_parent_path() ? url.parent_path() : ".";
    if (auto created = AssistantFolder::createDirectories(parent, 0777); !created.ok()) {
        return systemError(created.error());
    }
    auto opened = AssistantFolder::open(parent, true);
    if (!opened.ok()) return systemError(opened.error());
    const AssistantFolder& folder = *opened;
    const std::string name = url.filename().string();
    // The temporary file sits beside the target because a rename cannot cross file systems.
    const std::string temporary = std::string(temporaryPrefix) + makeUUID();

    // Whether the temporary name holds something of ours to delete when this ends.
    bool created = false;
    // Runs on every return from here on. It refers to `created` itself, so each later assignment
    // decides what happens to whatever the temporary name then holds.
    struct Cleanup {
        const AssistantFolder& folder;
        const std::string& temporary;
        bool& created;
        ~Cleanup() {
            if (created) (void)folder.remove(temporary);
        }
    } cleanup{folder, temporary, created};

    if (after) {
        if (auto written = folder.createFile(temporary, *after, 0600, true); !written.ok()) {
            return systemError(written.error());
        }
        // Set only after success, so a failed creation does not delete something already using
        // that name.
        created = true;
    }

    auto current = folder.examine(name);
    if (!current.ok()) return orvane::Failure{current.error()};
    // A second look, taken once the new text is on disk, keeps the time between check and rename
    // short.
    if (*current != before) return refuse(Refusal::changed);
    if (auto* hooks = AssistantReplaceHooks::current(); hooks && hooks->beforeExchange) {
        hooks->beforeExchange();
    }

    // With both texts present the names are swapped in one step, so the path is never missing and
    // the old bytes land under the temporary name. Creating refuses to overwrite a file that has
    // just appeared. Deleting moves the file aside instead of unlinking it, so its contents can
    // still be checked.
    auto exchanged =
        after ? folder.rename(temporary, name, before ? RENAME_EXCHANGE : RENAME_NOREPLACE)
              : folder.rename(name, temporary, RENAME_NOREPLACE);
    if (!exchanged.ok()) return systemError(exchanged.error());
    // The temporary name may now hold the only copy of the user's bytes, so cleanup must leave it
    // alone until they are verified.
    created = false;
    folder.sync();
    if (auto* hooks = AssistantReplaceHooks::current(); hooks && hooks->afterExchange) {
        hooks->afterExchange();
    }
    // Nothing was displaced when the file was created, so there is nothing to verify.
    if (!before) return {};

    // Another program may have written the file between the last look and the exchange:
    // what came out must be what this edit was computed from.
    auto displaced = folder.examine(temporary);
    if (displaced.ok() && *displaced == before) {
        // The displaced bytes are the expected ones, so cleanup may delete them.
        created = true;
        return {};
    }

    // Take the change back if the path still holds exactly what this edit put there; else
    // leave everything, the displaced bytes included, for the user to review.
    auto now = folder.examine(name);
    if (!now.ok()) return orvane::Failure{now.error()};
    if (!now->has_value()) {
        // Our new file has already gone from the path, so someone else acted after the exchange
        // and the displaced bytes stay under the temporary name.
        if (after) return refuse(Refusal::recovery);
        // For a deletion an empty path is what this edit left, so the displaced file can go back,
        // unless another appears first.
        if (!folder.rename(temporary, name, RENAME_NOREPLACE).ok()) {
            return refuse(Refusal::recovery);
        }
        folder.sync();
        return refuse(Refusal::changed);
    }
    // After a deletion, any file now at the path is someone else's; after an edit, so is any text
    // other than ours.
    if (!after || **now != *after) return refuse(Refusal::recovery);
    if (!folder.rename(temporary, name, RENAME_EXCHANGE).ok()) return refuse(Refusal::recovery);
    // The second swap returned the other program's bytes to the path and our text to the temporary
    // name, where it can now be deleted.
    created = true;
    folder.sync();
    return refuse(Refusal::changed);
}

// Undoes the last saved edit, provided the file still holds exactly what that edit wrote. Every
// check comes before `replace`, so a refusal up to that point changes nothing on disk.
Result<void, AssistantConfig::Error> AssistantConfig::rollback() const {
    auto opened = AssistantFolder::open(backups, true);
    if (!opened.ok()) {
        if (opened.error().code == ENOENT) return refuse(Refusal::backup);
        return systemError(opened.error());
    }
    const AssistantFolder& folder = *opened;
    auto stored = folder.examine(receiptName);
    if (!stored.ok()) return orvane::Failure{stored.error()};
    if (!stored->has_value()) return refuse(Refusal::backup);
    auto receipt = decodeJSON<Receipt>(**stored);
    if (!receipt.ok() || !isCanonicalUUID(receipt->id)) return refuse(Refusal::backup);
    auto original = AssistantDigest::fromBase64(receipt->original);
    auto written = AssistantDigest::fromBase64(receipt->written);
    if (!original || !written) return refuse(Refusal::backup);
    // A receipt made for another location, for instance before the configuration folder moved,
    // does not apply to this file.
    if (receipt->path != url.string()) return refuse(Refusal::backup);

    auto current = AssistantFolder::examineFile(url);
    if (!current.ok()) return orvane::Failure{current.error()};
    if (!current->has_value()) return refuse(Refusal::changed);
    // Any edit made since then, even to one byte, gives another digest, and restoring would
    // discard it.
    if (AssistantDigest::sha256(**current) != *written) return refuse(Refusal::changed);

    const std::string name = backupName(receipt->id);
    Result<void, Error> restored;
    // An empty digest marks a file that did not exist before the edit, since SHA-256 of even an
    // empty file is 32 bytes. Undoing then means deleting, and a backup under this identifier
    // would contradict the receipt.
    if (original->empty()) {
        auto backup = folder.examine(name);
        if (isUnsafe(backup)) return refuse(Refusal::unsafe);
        if (!backup.ok()) return orvane::Failure{backup.error()};
        if (backup->has_value()) return refuse(Refusal::backup);
        restored = replace(*current, std::nullopt);
    } else {
        auto backup = folder.examine(name);
        if (!backup.ok()) return orvane::Failure{backup.error()};
        if (!backup->has_value()) return refuse(Refusal::backup);
        // The backup must match the digest taken at the time of the edit, so damaged or altered
        // contents are not restored.
        if (AssistantDigest::sha256(**backup) != *original) return refuse(Refusal::backup);
        restored = replace(*current, **backup);
    }
    if (!restored.ok()) return restored;
    // Removed last, so a failed restore keeps its receipt. If the removal itself fails, the file
    // has already been restored.
    if (auto removed = folder.remove(receiptName); !removed.ok())
        return systemError(removed.error());
    return {};
}

// Only shows that a receipt is there; `rollback` may still refuse it.
bool AssistantConfig::hasBackup() const {
    struct stat info {};
    return ::stat((backups / std::string(receiptName)).c_str(), &info) == 0;
}

}  // namespace orvane
