#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// The support report: seven plain-text lines on the program's health that the user reads
/// and copies to paste into a message of their own. Built only from the facts handed in, so
/// the same facts always give the same text; nothing is read from the system here.
class SupportReport {
  public:
    /// The running system as the report names it: "Linux" with the kernel release's first
    /// three numbers here, "macOS" with its release where the program was first written.
    struct System {
        std::string name;
        std::array<std::int64_t, 3> numbers{};
    };

    SupportReport(const std::optional<std::string>& appVersion, const System& system,
                  bool accessibility, bool shortcutsReady, std::int64_t displays,
                  std::int64_t tiled, std::int64_t pinned, std::int64_t floatingApps,
                  std::optional<std::uint64_t> residentMiB);

    /// The seven lines joined by single line feeds, none after the last.
    const std::string& text() const { return text_; }

    /// The version kept only when it is a plain dotted number (1 to 3 groups of 1 to 5 ASCII
    /// digits, at most 17 bytes); anything else, or none, reads "unknown".
    static std::string version(const std::optional<std::string>& appVersion);
    /// The first three numbers of a kernel release ("6.1.0-18-amd64" gives 6, 1, 0): leading
    /// digit groups joined by dots, read up to the first other character; missing ones are 0.
    static std::array<std::int64_t, 3> releaseNumbers(std::string_view release);
    /// The resident size in bytes from the text of `/proc/self/statm` (its second field, in
    /// pages of `pageSize` bytes); none when the text does not say.
    static std::optional<std::uint64_t> residentBytes(std::string_view statm,
                                                      std::uint64_t pageSize);
    /// Whole mebibytes, rounded down.
    static std::uint64_t mebibytes(std::uint64_t bytes) { return bytes >> 20; }

  private:
    std::string text_;
};

}  // namespace orvane
