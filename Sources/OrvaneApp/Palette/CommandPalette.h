#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Omnibox/OmniboxView.h"
#include "Palette/PaletteDaemon.h"
#include "Palette/PaletteEnvironment.h"
#include "Palette/PaletteIndex.h"
#include "View.h"
#include "ViewWindowContent.h"
#include "Window.h"

namespace orvane {

/// The floating palette: a key panel of ours over every application with one search card
/// that finds workspaces, windows, apps and commands, or lists the apps to open as a tab
/// beside a window or centred, and carries out the chosen item. One for the program, built
/// and shown once off screen when made, kept between openings (each rebuilds its items).
/// Made through `make` and held by a shared pointer: every callback and queued block holds
/// it weakly. The daemon and the environment outlive it. Main thread only.
class CommandPalette : public std::enable_shared_from_this<CommandPalette> {
  public:
    /// Two above the status-window level.
    static constexpr std::int32_t level = platform::WindowLevel::statusBar + 2;
    static constexpr std::uint32_t collection =
        platform::WindowCollection::canJoinAllSpaces | platform::WindowCollection::transient |
        platform::WindowCollection::ignoresCycle | platform::WindowCollection::fullScreenAuxiliary;
    static constexpr double panelWidth = 740, panelHeight = 741;
    /// The card's inset in the panel, room for its shadow.
    static constexpr double margin = 40;
    static constexpr double cardWidth = 660, cardHeight = 661;
    static constexpr double cornerRadius = 16;
    static constexpr double maxListHeight = 568;
    static constexpr double fadeIn = 0.09, fadeOut = 0.07;

    struct Mode {
        enum class Kind { commands, newTab, openCentred };
        Kind kind = Kind::commands;
        /// The window a new tab goes beside (`newTab` only).
        uint32_t beside = 0;
        bool operator==(const Mode&) const = default;
    };

    static std::shared_ptr<CommandPalette> make(PaletteDaemon& daemon,
                                                const PaletteEnvironment& environment);
    ~CommandPalette();
    CommandPalette(const CommandPalette&) = delete;
    CommandPalette& operator=(const CommandPalette&) = delete;

    /// The full palette with the field holding `query`.
    void show(const std::string& query);
    /// The apps that open as a new tab beside the window.
    void showNewTab(uint32_t beside);
    /// The apps that open centred; also switches an open palette to them.
    void showOpenCentred();
    /// Fades the panel out when it is shown.
    void hide();
    /// Shown and not fading out.
    bool isShown() const;

    /// Where the panel goes (its origin, y up) for the mode: over the window for a new
    /// tab when the state has it, else on the screen under the pointer; none leaves it.
    static std::optional<platform::ScreenPoint> placement(
        const Mode& mode, const OrvaneState& state, const std::vector<platform::Screen>& screens,
        double mainHeight, const platform::ScreenPoint& pointer);

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    OmniboxView& omnibox() { return *omnibox_; }
    const ui::View& card() const { return *card_; }
    const Mode& mode() const { return mode_; }
    const PaletteIndex& index() const { return index_; }

    struct Token {};
    CommandPalette(Token, PaletteDaemon& daemon, const PaletteEnvironment& environment);

  private:
    void build();
    void prewarm();
    void present(const std::string& query);
    void place();
    std::vector<PaletteSection> rank(const std::string& query);
    void fit(double height);
    void choose(const PaletteItem& item);
    void addMoveCommands(std::optional<int32_t> frontmostPID, OrvaneState state);
    std::set<std::string> running();
    void begin(Mode mode);

    PaletteDaemon& daemon_;
    PaletteEnvironment environment_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<ui::View> root_;
    std::shared_ptr<ui::ViewWindowContent> content_;
    std::shared_ptr<OmniboxView> omnibox_;
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::View> background_;
    PaletteIndex index_;
    std::chrono::steady_clock::time_point openedAt_;
    Mode mode_;
    PaletteBoosts boosts_;
    /// Counts presentations: a fade-out orders the panel out only when none began since.
    std::uint64_t presentation_ = 0;
    bool fadingOut_ = false;
};

}  // namespace orvane
