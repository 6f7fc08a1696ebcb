/*
 * Scores a transcript against what was said by turning both texts into word lists of the same form
 * and counting the edits between them. Both pass through words, which spells whole numbers out
 * with one shared ICU formatter, and wordErrorRate divides the edit distance by the length of the
 * reference list. The phrases to be read aloud are kept here as well.
 */
#include "Voice/VoiceScoring.h"

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

#include "Support/UnicodeText.h"
#include "Voice/VoicePlan.h"

namespace orvane {

const std::vector<std::string> VoiceBenchPhrases::all{
    "switch to trading",
    "next workspace",
    "show mission control",
    "start a new Claude Code terminal in dev on the right and next to it group Notion, Slack "
    "and the OpenZeppelin docs",
    "put the GitHub site above a terminal running htop",
    "Slack on the left at seventy percent and a terminal on the right",
    "three columns: Notion, Telegram and a terminal",
    "move Slack to work",
    "always open Docker Desktop on trading",
    "bring up Brave",
    "open an iTerm window in my repos folder running git status",
    "tidy up all my windows",
    "create a workspace called research",
    "put Discord and Telegram as tabs on the left and Brave on the right",
    "save this layout as morning",
};

namespace {

/// ICU's US English spell-out rules, made once. A formatter is not safe to share while it
/// formats, so callers take turns.
class SpellOut {
  public:
    static SpellOut& shared() {
        static SpellOut instance;
        return instance;
    }

    // Absent when the formatter could not be built or wrote nothing; words then keeps the digits
    // as they stand.
    std::optional<std::string> text(int64_t number) {
        std::lock_guard guard(lock_);
        if (!format_) return std::nullopt;
        icu::UnicodeString spelled;
        format_->format(static_cast<int64_t>(number), spelled);
        if (spelled.isEmpty()) return std::nullopt;
        std::string result;
        spelled.toUTF8String(result);
        return result;
    }

  private:
    SpellOut() {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT,
                                                               icu::Locale("en_US"), status);
        if (U_FAILURE(status)) format_.reset();
    }

    std::mutex lock_;
    std::unique_ptr<icu::RuleBasedNumberFormat> format_;
};

// Runs of spaces yield no empty words, since a piece is added only when it has length.
void appendSpaceSeparated(std::string_view text, std::vector<std::string>& into) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) into.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

/// ASCII digits with an optional sign, within 64 bits.
std::optional<int64_t> integer(std::string_view piece) {
    std::string_view digits = piece;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars accepts a minus but not a plus, so only the plus is dropped: "+5" gives 5 and
    // "-5" gives -5. A value beyond 64 bits fails below and stays as digits.
    if (piece.front() == '+') piece.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> VoiceScoring::words(std::string_view text) {
    // "70%" becomes "70 percent"; the added space leaves the number as a piece of its own, which
    // integer can read.
    std::string withPercent;
    withPercent.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            withPercent += " percent";
        else
            withPercent += c;
    }
    std::vector<std::string> pieces;
    appendSpaceSeparated(VoicePlan::normalized(withPercent), pieces);
    std::vector<std::string> result;
    result.reserve(pieces.size());
    for (auto& piece : pieces) {
        const auto number = integer(piece);
        const auto spelled = number ? SpellOut::shared().text(*number) : std::nullopt;
        if (!spelled) {
            result.push_back(std::move(piece));
            continue;
        }
        // The spelled "twenty-one" is parted at its hyphen, so it counts as two words and equals a
        // transcript that wrote the number out.
        std::string spaced = *spelled;
        std::replace(spaced.begin(), spaced.end(), '-', ' ');
        appendSpaceSeparated(VoicePlan::normalized(spaced), result);
    }
    return result;
}

std::size_t VoiceScoring::wordCount(std::string_view text) {
    return words(text).size();
}

double VoiceScoring::wordErrorRate(std::string_view reference, std::string_view hypothesis) {
    const auto ref = words(reference);
    const auto hyp = words(hypothesis);
    // There is nothing to divide by here: two empty lists score 0, and words heard where none were
    // said score 1.
    if (ref.empty()) return hyp.empty() ? 0.0 : 1.0;
    // For {next, workspace} against {next, work, space}, one substitution and one insertion over
    // two reference words give 1.0.
    return static_cast<double>(editDistance(ref, hyp)) / static_cast<double>(ref.size());
}

std::size_t VoiceScoring::editDistance(const std::vector<std::string>& reference,
                                       const std::vector<std::string>& hypothesis) {
    // The comparison below is byte by byte, so both sides are composed first; an accented letter
    // then equals its base letter followed by a combining accent.
    auto composedAll = [](const std::vector<std::string>& texts) {
        std::vector<std::string> composed;
        composed.reserve(texts.size());
        for (const auto& text : texts) composed.push_back(UnicodeText::composed(text));
        return composed;
    };
    const auto ref = composedAll(reference);
    const auto hyp = composedAll(hypothesis);
    // Two rows are enough, as a cell reads only the row above and its left neighbour. The first
    // row is the cost of inserting j words into an empty reference.
    std::vector<std::size_t> previous(hyp.size() + 1);
    std::vector<std::size_t> current(hyp.size() + 1);
    for (std::size_t j = 0; j <= hyp.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1);
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    // The swap has put the finished row in previous. With an empty reference the loop never ran,
    // and the first row gives the hypothesis length.
    return previous[hyp.size()];
}

}  // namespace orvane
