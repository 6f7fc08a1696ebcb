/*
 * Checks how a prepared edit reaches the disk and how it is undone. apply() compares the file with
 * the text seen while preparing, stores a backup and a receipt, and then puts the new file in
 * place; rollback() follows the receipt back. Hooks let a test write to the file at chosen moments
 * in between, playing another program that edits it at the same time. After each such clash the
 * tests look at the file, the receipt and stray items beside the file, because a refused edit must
 * not lose the other program's bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Assistants/AssistantConfig.h"
#include "Assistants/AssistantDigest.h"
#include "Assistants/AssistantReplaceHooks.h"
#include "Codec/JSONCodec.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using Refusal = AssistantConfig::Failure;
using testing::readFileText;
using testing::TemporaryDirectory;
using testing::writeFileText;
namespace fs = std::filesystem;

// lstat looks at a link itself rather than its target, and the mask drops the file type bits. The
// struct starts zeroed, so a missing path gives 0 and fails the comparisons below.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code overload a missing folder gives an empty list instead of an exception.
    // Directory order is unspecified, hence the sort.
    for (const auto& item : fs::directory_iterator(folder, error)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string outcome(const Result<void, AssistantConfig::Error>& result) {
    return result.ok() ? "ok" : description(result.error());
}

std::string text(Refusal refusal) {
    return std::string(message(refusal));
}

// Encodes the 32 raw hash bytes, not their hexadecimal form, which gives 44 characters.
std::string digest(const std::string& bytes) {
    return AssistantDigest::base64(AssistantDigest::sha256(bytes));
}

class AssistantReplace : public ::testing::Test {
  protected:
    // Only the assistant's folder is made. The backups folder is left for apply() to create, and
    // some tests check whether it did.
    AssistantReplace() { fs::create_directories(folder); }

    AssistantConfig::Edit prepared(bool connect) {
        auto edit = config.prepare(connect);
        // The function returns a value, so the ASSERT macros cannot be used here. Call it only
        // where an edit is sure to exist, because the next line opens both layers regardless.
        EXPECT_TRUE(edit.ok() && edit->has_value());
        return **edit;
    }
    AssistantConfig::Receipt receipt() {
        auto decoded = decodeJSON<AssistantConfig::Receipt>(readFileText(receiptPath));
        EXPECT_TRUE(decoded.ok());
        return decoded.ok() ? *decoded : AssistantConfig::Receipt{};
    }
    /// Items beside the configuration file other than the file itself.
    std::vector<std::string> leftovers() {
        auto names = namesIn(folder);
        std::erase(names, "config.json");
        return names;
    }

    TemporaryDirectory directory;
    fs::path folder = directory.path() / "assistant";
    fs::path backups = directory.path() / "support" / "Assistant Backups" / "zed";
    // Uses folder and backups, so both must be declared above it.
    AssistantConfig config{folder / "config.json", backups, "context_servers",
                           "/opt/orvane/orvane-mcp"};
    fs::path receiptPath = backups / "latest.json";
    const std::string original = "{\n  \"theme\": \"One Dark\"\n}\n";
};

TEST(AssistantDigest, IsSHA256InStandardBase64) {
    EXPECT_EQ(digest("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(AssistantDigest::fromBase64("YWJj"), "abc");
    EXPECT_EQ(AssistantDigest::fromBase64("YQ=="), "a");
    EXPECT_EQ(AssistantDigest::fromBase64(""), "");
    // Decoding is strict: a length that is not a multiple of four, a space, or padding before the
    // end gives nothing instead of a best effort.
    EXPECT_EQ(AssistantDigest::fromBase64("YQ="), std::nullopt);
    EXPECT_EQ(AssistantDigest::fromBase64("Y Q=="), std::nullopt);
    EXPECT_EQ(AssistantDigest::fromBase64("YW=j"), std::nullopt);
    for (const std::string& bytes :
         {std::string(), std::string("a"), std::string("ab"), std::string("abcd"),
          std::string("\xff\xfe"), std::string("\0\x80\x7f", 3)}) {
        const std::string text = AssistantDigest::base64(bytes);
        // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8, and no bytes give 0.
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4) << text;
        EXPECT_EQ(AssistantDigest::fromBase64(text), bytes) << text;
    }
    // The bytes FF FE split into the six-bit values 63, 63 and 56, which the standard alphabet
    // writes as "//4". The URL alphabet would use underscores for 63.
    EXPECT_EQ(AssistantDigest::base64("\xff\xfe"), "//4=");
}

TEST_F(AssistantReplace, CreatesAMissingFileAndUndoRemovesIt) {
    const auto edit = prepared(true);
    ASSERT_EQ(outcome(edit.apply()), "ok");
    EXPECT_EQ(readFileText(config.url), edit.after);
    EXPECT_EQ(modeOf(config.url), 0600u);
    EXPECT_EQ(modeOf(backups), 0700u);
    // There were no earlier bytes to keep, so the receipt stands alone, without a ".bak" file.
    EXPECT_EQ(namesIn(backups), std::vector<std::string>{"latest.json"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    auto written = receipt();
    EXPECT_EQ(written.path, config.url.string());
    // An empty digest records that no file existed, which is how undo knows to remove the file
    // instead of restoring one.
    EXPECT_EQ(written.original, "");
    EXPECT_EQ(written.written, digest(edit.after));
    EXPECT_TRUE(config.hasBackup());

    ASSERT_EQ(outcome(config.rollback()), "ok");
    EXPECT_FALSE(fs::exists(config.url));
    EXPECT_FALSE(config.hasBackup());
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // A successful undo uses up its receipt, so a second one has nothing to follow.
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::backup));
}

TEST_F(AssistantReplace, KeepsABackupOfAnExistingFileAndUndoRestoresItsBytes) {
    writeFileText(config.url, original);
    fs::permissions(config.url, fs::perms(0644));
    const auto edit = prepared(true);
    ASSERT_EQ(outcome(edit.apply()), "ok");
    EXPECT_EQ(readFileText(config.url), edit.after);
    // The file had mode 0644 before, so the replacement does not take over the wider mode.
    EXPECT_EQ(modeOf(config.url), 0600u);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    const auto written = receipt();
    const fs::path backup = backups / (written.id + ".bak");
    EXPECT_EQ(readFileText(backup), original);
    EXPECT_EQ(modeOf(backup), 0600u);
    EXPECT_EQ(written.original, digest(original));
    EXPECT_EQ(written.written, digest(edit.after));
    // Forward slashes are written escaped, as other readers of the receipt expect.
    EXPECT_NE(readFileText(receiptPath).find("\\/assistant\\/config.json"), std::string::npos);

    ASSERT_EQ(outcome(config.rollback()), "ok");
    EXPECT_EQ(readFileText(config.url), original);
    EXPECT_FALSE(fs::exists(receiptPath));
    // Undo removes the receipt but keeps the backup. The next call fails for want of a receipt,
    // not of bytes.
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::backup));
}

TEST_F(AssistantReplace, UndoesOnlyTheMostRecentEdit) {
    writeFileText(config.url, original);
    ASSERT_EQ(outcome(prepared(true).apply()), "ok");
    const std::string connected = readFileText(config.url);
    ASSERT_EQ(outcome(prepared(false).apply()), "ok");
    // Disconnecting leaves the emptied "context_servers" object behind, so this text differs from
    // the original. That lets the final check tell one step back from two.
    EXPECT_EQ(readFileText(config.url), "{\"context_servers\":{},\n  \"theme\": \"One Dark\"\n}\n");
    ASSERT_EQ(outcome(config.rollback()), "ok");
    EXPECT_EQ(readFileText(config.url), connected);
}

TEST_F(AssistantReplace, RefusesAFileChangedSincePreparing) {
    writeFileText(config.url, original);
    const auto edit = prepared(true);
    // Changes the file between prepare and apply, so it no longer matches the edit's "before"
    // text.
    writeFileText(config.url, "{\"theme\": \"Light\"}");
    EXPECT_EQ(outcome(edit.apply()), text(Refusal::changed));
    EXPECT_EQ(readFileText(config.url), "{\"theme\": \"Light\"}");
    // The comparison comes before any backup work, so a stale edit does not even create the
    // folder.
    EXPECT_FALSE(fs::exists(backups));
}

TEST_F(AssistantReplace, AChangeAfterTheFirstCheckPutsTheReceiptBack) {
    for (bool earlierEdit : {false, true}) {
        SCOPED_TRACE(earlierEdit ? "with an earlier receipt" : "without a receipt");
        // Both rounds share one fixture, so the traces of the first have to go before the second
        // starts.
        fs::remove_all(backups);
        writeFileText(config.url, original);
        if (earlierEdit) {
            ASSERT_EQ(outcome(prepared(true).apply()), "ok");
        }
        const std::string earlierReceipt = readFileText(receiptPath);
        // After the earlier connect only a disconnect still has something to do; preparing another
        // connect would give no edit.
        const auto edit = prepared(!earlierEdit);

        AssistantReplaceHooks hooks;
        hooks.afterCheck = [&] { writeFileText(config.url, "{}"); };
        // Installed after the earlier apply, so only the apply under test meets the hook. The
        // hooks object is declared first and so outlives this guard.
        ScopedAssistantReplaceHooks installed(hooks);
        EXPECT_EQ(outcome(edit.apply()), text(Refusal::changed));
        EXPECT_EQ(readFileText(config.url), "{}");
        EXPECT_EQ(fs::exists(receiptPath), earlierEdit);
        // The failed apply must bring back the earlier receipt byte for byte. Otherwise undo would
        // follow a receipt for an edit that never took place.
        EXPECT_EQ(readFileText(receiptPath), earlierReceipt);
        // The backup written for the failed apply stays.
        auto names = namesIn(backups);
        // The second round counts two backups, one from the earlier edit and one from the failed
        // one.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& n) { return n.ends_with(".bak"); }),
                  earlierEdit ? 2 : 1);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(AssistantReplace, TakesBackAnExchangeThatSwappedOutAnotherProgramsWrite) {
    writeFileText(config.url, original);
    const auto edit = prepared(true);
    AssistantReplaceHooks hooks;
    // The write lands after the checks, so the exchange swaps out "theirs" instead of the bytes
    // the edit was prepared from. Looking at the displaced file reveals this, and the two are
    // swapped back.
    hooks.beforeExchange = [&] { writeFileText(config.url, "{\"theirs\": 1}"); };
    ScopedAssistantReplaceHooks installed(hooks);
    EXPECT_EQ(outcome(edit.apply()), text(Refusal::changed));
    EXPECT_EQ(readFileText(config.url), "{\"theirs\": 1}");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(receiptPath));
}

TEST_F(AssistantReplace, LeavesTheDisplacedBytesForReviewWhenItCannotTakeBack) {
    writeFileText(config.url, original);
    const auto edit = prepared(true);
    AssistantReplaceHooks hooks;
    hooks.beforeExchange = [&] { writeFileText(config.url, "{\"theirs\": 1}"); };
    // After the exchange the file is rewritten once more, so it no longer holds our text. Swapping
    // back now would displace this second write, so apply() stops and reports "recovery".
    hooks.afterExchange = [&] { writeFileText(config.url, "{\"theirs\": 2}"); };
    ScopedAssistantReplaceHooks installed(hooks);
    EXPECT_EQ(outcome(edit.apply()), text(Refusal::recovery));
    EXPECT_EQ(readFileText(config.url), "{\"theirs\": 2}");
    auto left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".orvane-"));
    // The first foreign write survives only in this leftover file, which is why it must not be
    // cleaned up here.
    EXPECT_EQ(readFileText(folder / left[0]), "{\"theirs\": 1}");
}

TEST_F(AssistantReplace, NeverReplacesAFileCreatedJustBeforeTheRename) {
    const auto edit = prepared(true);
    AssistantReplaceHooks hooks;
    // No file existed while preparing, so there is nothing to exchange with. The new file is
    // renamed into place in a way that fails if the name has been taken meanwhile.
    hooks.beforeExchange = [&] { writeFileText(config.url, "mine"); };
    ScopedAssistantReplaceHooks installed(hooks);
    auto applied = edit.apply();
    ASSERT_FALSE(applied.ok());
    // This clash arrives as the system's EEXIST, not as the "changed" refusal used when an
    // existing file was altered.
    auto* error = std::get_if<FileError>(&applied.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, EEXIST);
    EXPECT_EQ(readFileText(config.url), "mine");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(receiptPath));
}

TEST_F(AssistantReplace, UndoOfACreatedFileSparesAnotherProgramsRewrite) {
    ASSERT_EQ(outcome(prepared(true).apply()), "ok");
    // The hook is set only after the connect has succeeded, so it strikes during the undo.
    AssistantReplaceHooks hooks;
    hooks.beforeExchange = [&] { writeFileText(config.url, "{\"theirs\": 1}"); };
    ScopedAssistantReplaceHooks installed(hooks);
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::changed));
    EXPECT_EQ(readFileText(config.url), "{\"theirs\": 1}");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // The undo did not take place, so its receipt has to remain.
    EXPECT_TRUE(config.hasBackup());
}

TEST_F(AssistantReplace, UndoRefusesWhatItDidNotWrite) {
    writeFileText(config.url, original);
    ASSERT_EQ(outcome(prepared(true).apply()), "ok");
    const std::string receiptText = readFileText(receiptPath);

    writeFileText(config.url, "{\"edited\": \"by hand\"}");
    // The receipt holds the digest of what was written, and the hand-edited text does not match
    // it. Restoring the backup here would throw that edit away.
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::changed));
    EXPECT_EQ(readFileText(config.url), "{\"edited\": \"by hand\"}");
    EXPECT_TRUE(config.hasBackup());

    AssistantConfig moved = config;
    moved.url = folder / "moved.json";
    // The copy shares the backups folder but names another file, so the path in the receipt no
    // longer fits.
    EXPECT_EQ(outcome(moved.rollback()), text(Refusal::backup));

    // A receipt naming anything but a backup of ours is not followed.
    auto named = receipt();
    // The id becomes part of a file name, so one with "../" would lead out of the backups folder.
    // The file still holds the hand edit, yet the answer is "backup" and not "changed": the
    // receipt is judged before the file is compared.
    named.id = "../../assistant/config";
    writeFileText(receiptPath, encodeJSON(named).value());
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::backup));
    // Valid JSON, but a number where the path should be text, so decoding the receipt fails.
    writeFileText(receiptPath, "{\"path\": 1}");
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::backup));
    writeFileText(receiptPath, receiptText);
}

TEST_F(AssistantReplace, RefusesLinksAmongItsOwnFiles) {
    writeFileText(config.url, original);
    ASSERT_EQ(outcome(prepared(true).apply()), "ok");
    const auto written = receipt();
    const fs::path backup = backups / (written.id + ".bak");
    const fs::path elsewhere = directory.path() / "elsewhere";

    // A link in place of the backup that the undo needs.
    fs::rename(backup, elsewhere);
    fs::create_symlink(elsewhere, backup);
    // The link leads to the right bytes, and undo still refuses, because it judges the kind of
    // file and not the content.
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::unsafe));
    fs::remove(backup);
    fs::rename(elsewhere, backup);

    // A link in place of the receipt.
    fs::rename(receiptPath, elsewhere);
    fs::create_symlink(elsewhere, receiptPath);
    EXPECT_EQ(outcome(config.rollback()), text(Refusal::unsafe));
    // prepare() still succeeds because it looks only at the configuration file. It is apply() that
    // meets the linked receipt.
    EXPECT_EQ(outcome(prepared(false).apply()), text(Refusal::unsafe));
    fs::remove(receiptPath);

    // A link in place of the backups folder.
    fs::rename(backups, directory.path() / "real-backups");
    // The real folder sits intact behind the link, so nothing but the link can cause the refusal.
    fs::create_symlink(directory.path() / "real-backups", backups);
    EXPECT_EQ(outcome(prepared(false).apply()), text(Refusal::unsafe));
    // prepared() reads the file afresh and expects an entry to remove, so this also shows that the
    // refused applies left our entry in place.
    EXPECT_EQ(readFileText(config.url), prepared(false).before.value_or(""));
}

}  // namespace
}  // namespace orvane
