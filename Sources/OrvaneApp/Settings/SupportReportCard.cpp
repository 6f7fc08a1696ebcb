/*
 * Builds the card's button and, while a preview is held in the build context's state, the popover
 * attached to it. Pressing the button gathers the facts through `makeReport`, turns them into text
 * and stores that text with a new id. A build that finds a stored preview lays out the popover
 * from it, so the report is not gathered again on a rebuild. Each way of closing sets that same
 * state back to none.
 */
#include "Settings/SupportReportCard.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Pasteboard.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPresentation.h"
#include "Settings/SettingsRow.h"
#include "Support/UUIDSource.h"

namespace orvane {

using ui::Node;

// Displays and floating apps go in as counts, never by name. Tiled and pinned are tallied
// separately, so a display that is both adds to both: three displays, two of them tiled and one of
// those pinned, give 3, 2 and 1.
SupportReport SupportReportCard::makeReport() const {
    const SettingsSnapshot& snapshot = model.snapshot.get();
    std::int64_t tiled = 0, pinned = 0;
    for (const auto& display : snapshot.displays) {
        tiled += display.tiled ? 1 : 0;
        pinned += display.pinned ? 1 : 0;
    }
    return SupportReport(model.services.appVersion, runningSystem(), snapshot.accessibility,
                         snapshot.shortcutsReady, std::int64_t(snapshot.displays.size()), tiled,
                         pinned, std::int64_t(snapshot.floatingApps.size()), residentMiB());
}

// The kernel gives the figures in `/proc/self/statm` in pages, so the page size is needed to turn
// them into bytes, which are then reduced to mebibytes. A failure at any step yields none rather
// than a zero that would read as a real measurement.
std::optional<std::uint64_t> SupportReportCard::residentMiB() {
    std::ifstream file("/proc/self/statm");
    std::stringstream text;
    text << file.rdbuf();
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // A failed open shows in the state of `file`. `sysconf` reports failure as -1, which the
    // unsigned cast below would turn into an enormous page size, so it has to be caught here.
    if (!file || pageSize <= 0) return std::nullopt;
    const auto bytes = SupportReport::residentBytes(text.str(), std::uint64_t(pageSize));
    if (!bytes) return std::nullopt;
    return SupportReport::mebibytes(*bytes);
}

SupportReport::System SupportReportCard::runningSystem() {
    utsname names{};
    // `names.release` is used only if `uname` succeeded; otherwise an empty release is passed on
    // and the report can still be made.
    const bool known = ::uname(&names) == 0;
    return {"Linux", SupportReport::releaseNumbers(known ? names.release : "")};
}

Node SupportReportCard::node(ui::BuildContext& context) const {
    context.observe(model);
    const auto preview =
        context.state<std::optional<Preview>>("settings.general.report.preview", std::nullopt);
    // Kept apart from the preview, so a copy's outcome can change without replacing the popover's
    // text or id. The button handlers below hold copies of both state handles, because they run
    // after this function has returned.
    const auto copyStatus = context.state<std::optional<std::string>>(
        "settings.general.report.copyStatus", std::nullopt);
    // The popover never outlives the window.
    if (leftTheScreen(context, "settings.general.report.onScreen", model.isOnScreen.get()))
        preview.set(std::nullopt);

    // Stays empty while there is no preview, and the button's popover is then given no content.
    std::optional<Node> shown;
    if (const auto& current = preview.get()) {
        platform::Pasteboard* pasteboard = model.services.pasteboard;
        // Copied out of the state because the copy handler needs its own string: `current` refers
        // to a value that closing the popover clears.
        const std::string text = current->text;
        std::vector<Node> status;
        if (copyStatus.get())
            status.push_back(Node::text(*copyStatus.get())
                                 .foreground(ui::Paint::secondary())
                                 .identifier("settings.general.copyStatus"));
        status.push_back(Node::spacer());
        status.push_back(Node::button("Done", [preview] {
                             preview.set(std::nullopt);
                         }).identifier("settings.general.closeReport"));
        // What is copied is the text shown, taken when the popover opened.
        status.push_back(Node::button("Copy Report", [pasteboard, text, copyStatus] {
                             // With no pasteboard the `&&` stops before the call, and the user
                             // sees the same failure text as when the pasteboard refuses the
                             // string.
                             const bool taken = pasteboard && pasteboard->setString(text);
                             copyStatus.set(std::string(taken ? copied : copyFailed));
                         }).identifier("settings.general.copyReport"));
        ui::TextFont mono = ui::TextFont::styled(ui::TextStyle::body);
        mono.design = ui::FontDesign::monospaced;
        shown =
            Node::vstack(
                {Node::text("Support diagnostics", ui::TextFont::styled(ui::TextStyle::headline)),
                 Node::text("Copy Report puts only the text below on your clipboard. You "
                            "choose where to paste it.")
                     .foreground(ui::Paint::secondary()),
                 Node::text(text, mono)
                     .identifier("settings.general.reportText")
                     .textSelection(pasteboard),
                 Node::hstack(std::move(status), ui::VerticalAlignment::centre, 8)},
                ui::HorizontalAlignment::leading, 12)
                .frame(ui::Node::Frame{370, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, ui::Alignment::topLeading()})
                .padding(20)
                .id("settings.general.report." + current->id);
    }
    Node button = Node::button("Preview Report\u2026",
                               [this_model = &model, preview, copyStatus] {
                                   // Cleared before the new preview is set, so the result of an
                                   // earlier copy does not appear beside a report that has not
                                   // been copied yet.
                                   copyStatus.set(std::nullopt);
                                   // A new card is made from the model pointer instead of
                                   // capturing `this`, since this card may be gone by the time of
                                   // the press while the model must still exist.
                                   const SupportReportCard card{*this_model};
                                   preview.set(Preview{makeUUID(), card.makeReport().text()});
                               })
                      .identifier("settings.general.previewReport")
                      .popover(std::move(shown), [preview] { preview.set(std::nullopt); });
    return SettingsCard{std::nullopt,
                        SettingsRow{"Support diagnostics",
                                    "Review a local report before copying it. Nothing is sent.",
                                    false, std::move(button)}};
}

}  // namespace orvane
