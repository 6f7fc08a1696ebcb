/*
 * Checks the plain-text support report and the small parsers that feed it. A version string, a
 * kernel release and a line of memory counts are each read strictly, and input that does not fit
 * turns into "unknown", zeros or no value instead of being shown as given. The constructor takes
 * the finished numbers, and text lays them out in seven lines.
 */
#include <gtest/gtest.h>

#include "Diagnostics/SupportReport.h"

namespace orvane {
namespace {

const SupportReport::System macOS{"macOS", {15, 4, 1}};

TEST(SupportReportTests, KeepsOnlyAPlainDottedVersion) {
    struct Case {
        std::optional<std::string> given;
        const char* shown;
    };
    // Accepted are one to three groups of one to five ASCII digits with single dots between them,
    // so the longest version is 5 + 1 + 5 + 1 + 5 = 17 bytes. Anything else becomes "unknown" as a
    // whole; no valid part is kept.
    const Case cases[] = {
        {"1.4.2", "1.4.2"},
        {"1.4", "1.4"},
        {"7", "7"},
        {"2025.10.1", "2025.10.1"},
        {"12345.12345.1234", "12345.12345.1234"},    // 16 bytes
        {"12345.12345.12345", "12345.12345.12345"},  // 17 bytes
        {"1.4.2.1", "unknown"},
        {"1..2", "unknown"},
        {".5", "unknown"},
        {"5.", "unknown"},
        {"", "unknown"},
        {"1.4b", "unknown"},
        {"123456.1", "unknown"},
        {"1.4.2 (20)", "unknown"},
        {"1.4.2 ", "unknown"},
        {"-1.4", "unknown"},
        {"\xd9\xa1.2", "unknown"},          // an Arabic-Indic digit
        {"123456789012345678", "unknown"},  // 18 bytes
        {std::nullopt, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportReport::version(c.given), c.shown) << c.given.value_or("(none)");
}

TEST(SupportReportTests, SevenLinesWithoutAFinalLineFeed) {
    // After the system come the accessibility and shortcut flags, then the displays, tiled
    // displays, pinned displays, app rules and MiB of memory. The values differ where they can, so
    // swapped arguments would show.
    const SupportReport report("0.1.0", macOS, true, false, 2, 1, 0, 3, 42);
    EXPECT_EQ(report.text(),
              "Tindra: 0.1.0\n"
              "macOS: 15.4.1\n"
              "Accessibility: granted\n"
              "Keyboard shortcuts: unavailable\n"
              "Displays: 2 (1 tiled, 0 pinned)\n"
              "Floating app rules: 3\n"
              "Tindra resident memory: 42 MiB");

    // An absent version reads "unknown" and an absent memory figure "unavailable", so neither can
    // be taken for a real zero.
    const SupportReport bare(std::nullopt, {"Linux", {6, 1, 0}}, false, true, 0, 0, 0, 0,
                             std::nullopt);
    EXPECT_EQ(bare.text(),
              "Tindra: unknown\n"
              "Linux: 6.1.0\n"
              "Accessibility: not granted\n"
              "Keyboard shortcuts: ready\n"
              "Displays: 0 (0 tiled, 0 pinned)\n"
              "Floating app rules: 0\n"
              "Tindra resident memory: unavailable");
}

TEST(SupportReportTests, KernelReleasesGiveThreeNumbers) {
    struct Case {
        const char* release;
        std::array<std::int64_t, 3> numbers;
    };
    // Reading stops at the first character that does not continue the dotted numbers, and missing
    // numbers are 0: "6.8.0-rc1.4" gives 6, 8, 0. A first number too large for 64 bits ends the
    // reading as well, so the 1 after it is not used.
    const Case cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}},
        {"6.12.9", {6, 12, 9}},
        {"5.15", {5, 15, 0}},
        {"6.8.0-rc1.4", {6, 8, 0}},
        {"7", {7, 0, 0}},
        {"4.19.0.1", {4, 19, 0}},
        {"", {0, 0, 0}},
        {"generic", {0, 0, 0}},
        {"99999999999999999999.1", {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportReport::releaseNumbers(c.release), c.numbers) << c.release;
}

TEST(SupportReportTests, ResidentMemoryInWholeMebibytes) {
    // Rounds down: 1,572,863 bytes are one byte short of 1.5 MiB and count as 1, and one byte
    // short of 1 MiB counts as 0.
    EXPECT_EQ(SupportReport::mebibytes(1'572'863), 1u);
    EXPECT_EQ(SupportReport::mebibytes(1'048'575), 0u);
    EXPECT_EQ(SupportReport::mebibytes(1'048'576), 1u);

    struct Case {
        const char* statm;
        std::optional<std::uint64_t> bytes;
    };
    // The second field is a count of pages, so 1536 pages of 4096 bytes are 6,291,456 bytes. It
    // must be digits throughout, and a leading space leaves the first field empty and fails. The
    // last row fits in 64 bits as a page count but not after the multiplication.
    const Case cases[] = {
        {"50000 1536 300 10 0 900 0\n", 1536u * 4096},
        {"50000 1536", 1536u * 4096},
        {"50000", std::nullopt},
        {"", std::nullopt},
        {" 1536 300", std::nullopt},
        {"50000 x 300", std::nullopt},
        {"50000 15x6 300", std::nullopt},
        {"1 99999999999999999999 0", std::nullopt},
        {"1 9999999999999999 0", std::nullopt},  // overflows when counted in bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportReport::residentBytes(c.statm, 4096), c.bytes) << c.statm;
    // 384 pages of 4 KiB: 1.5 MiB, shown as 1.
    const auto bytes = SupportReport::residentBytes("9 384 0", 4096);
    ASSERT_TRUE(bytes);
    const std::string text = SupportReport(std::nullopt, macOS, false, false, 0, 0, 0, 0,
                                           SupportReport::mebibytes(*bytes))
                                 .text();
    // The report has no final line feed, so what follows the last one is the whole memory line.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Tindra resident memory: 1 MiB");
}

}  // namespace
}  // namespace orvane
