#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Model/VoiceWord.h"
#include "Support/UnicodeRegex.h"

namespace orvane {

/// The names recognition should favour (`terms`) and the repairs of a transcript's misheard
/// names (`corrections`), built fresh from the desktop, the installed applications and the
/// taught words, and discarded after use. Each correction's pattern is compiled once, when
/// the vocabulary is made; a vocabulary is immutable and any thread may canonicalise with it.
class VoiceVocabulary {
  public:
    /// One repair: `heard` (trimmed, lower case, never empty) becomes `means`.
    struct Correction {
        std::string heard;
        std::string means;
        bool operator==(const Correction&) const = default;
    };

    /// Answers whether a lower-case word is an ordinary dictionary word.
    using OrdinaryWordTest = std::function<bool(const std::string&)>;

    /// The terms always added, after all others.
    static const std::vector<std::string> orvaneTerms;
    /// The corrections always added, after all others.
    static const std::vector<Correction> fixedCorrections;
    /// Installed names ending in one of these (case-sensitive) are helpers, never terms.
    static constexpr std::array<std::string_view, 5> auxiliaryNameEndings{
        "Handler", "Helper", "Uninstaller", "Agent", "Daemon"};

    /// From the state: its workspaces' names, its document windows' app names (sorted) and
    /// then its pinned apps' names, and its taught words. `isOrdinaryWord` is called on the
    /// constructing thread only.
    VoiceVocabulary(const OrvaneState& state, const std::vector<std::string>& installedApps,
                    const OrdinaryWordTest& isOrdinaryWord);
    VoiceVocabulary(const std::vector<std::string>& workspaces,
                    const std::vector<std::string>& apps,
                    const std::vector<std::string>& installedApps,
                    const std::vector<VoiceWord>& words, const OrdinaryWordTest& isOrdinaryWord);

    /// In gathering order, each with more than two letters, none equal to another ignoring
    /// case.
    const std::vector<std::string>& terms() const { return terms_; }
    /// Longest `heard` first; equal lengths in gathering order.
    const std::vector<Correction>& corrections() const { return corrections_; }

    /// The text with every correction applied in order, each to whole words only (never
    /// inside a word), ignoring case, its words joined by any run of white space or hyphens.
    std::string canonicalizing(std::string_view text) const;

    /// How a mixed-case name is spoken ("iTerm" -> "i term", "1Password" -> "1 password"),
    /// or none when it is spoken as written.
    static std::optional<std::string> spokenForm(std::string_view term);
    /// Whether an installed app's name is unusual enough to favour: a mixed-case name, a
    /// name with a number, or one with a word that is no ordinary word nor a plain
    /// inflection of one.
    static bool isDistinctive(std::string_view name, const OrdinaryWordTest& isOrdinaryWord);

    bool operator==(const VoiceVocabulary& other) const {
        return terms_ == other.terms_ && corrections_ == other.corrections_;
    }

  private:
    std::vector<std::string> terms_;
    std::vector<Correction> corrections_;
    /// One per correction, in the same order.
    std::vector<UnicodeRegex> patterns_;
};

}  // namespace orvane
