/*
 * Runs a floating search panel that is built once, warmed up off screen and then shown in one of
 * three modes. Showing it fills index_ for the mode, and present() loads the boosts, reloads the
 * field, places the panel and fades it in. The field calls back into rank(), choose(), hide() and
 * fit() through weak pointers. Hiding fades the panel out and orders it out at the end, unless a
 * newer presentation has begun. An action runs on a later turn of the main queue, after the hide
 * has started.
 */
#include "Palette/CommandPalette.h"

#include <algorithm>
#include <cstdio>

#include "Diagnostics/InputTrace.h"
#include "KeyStatusNotice.h"
#include "Palette/PaletteActions.h"
#include "Palette/PaletteCard.h"
#include "Palette/PaletteCatalog.h"
#include "Palette/PaletteRanking.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string formatted(const char* format, double value, long count) {
    char text[96];
    std::snprintf(text, sizeof text, format, value, count);
    return text;
}

// Screen coordinates grow upward, and the top edge counts as inside while the bottom one does not.
// With a screen from 0 to 900 and another above it, y = 900 belongs to the lower screen alone.
bool contains(const platform::ScreenRect& r, const platform::ScreenPoint& p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y > r.y && p.y <= r.y + r.height;
}

}  // namespace

// Building is a separate step because weak_from_this() yields nothing until the shared pointer
// exists, and the callbacks set in build() depend on it. prewarm() in turn needs the panel and the
// omnibox.
std::shared_ptr<CommandPalette> CommandPalette::make(PaletteDaemon& daemon,
                                                     const PaletteEnvironment& environment) {
    auto palette = std::make_shared<CommandPalette>(Token{}, daemon, environment);
    palette->build();
    palette->prewarm();
    return palette;
}

CommandPalette::CommandPalette(Token, PaletteDaemon& daemon, const PaletteEnvironment& environment)
    : daemon_(daemon), environment_(environment) {}

// panel_ is null if build() did not run. The key handler is removed first, so closing the panel
// cannot call into a palette that is being destroyed.
CommandPalette::~CommandPalette() {
    if (!panel_) return;
    if (auto* notice = dynamic_cast<platform::KeyStatusNotice*>(panel_.get()))
        notice->setResignKeyHandler({});
    panel_->close();
}

// Nests the views as root, card, background, omnibox. The card sits inside a margin that leaves
// room for its shadow, which is drawn by the layer because the window's own shadow is off.
void CommandPalette::build() {
    panel_ = environment_.windows.makeWindow({0, 0, panelWidth, panelHeight}, level);
    panel_->setCollectionBehavior(collection);
    panel_->setHasShadow(false);

    root_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, panelWidth, panelHeight});
    card_ = std::make_shared<ui::View>(ui::ViewRect{margin, margin, cardWidth, cardHeight});
    card_->updateLayer([](ui::Layer& layer) {
        layer.shadow = ui::Shadow{ui::Color::black(), 0.45, 24, 0, -10};
    });
    root_->addSubview(card_);
    background_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, cardWidth, cardHeight});
    PaletteCard::styleBackground(*background_, environment_.omnibox);
    card_->addSubview(background_);

    omnibox_ = std::make_shared<OmniboxView>(OmniboxStyle::palette(), environment_.omnibox);
    omnibox_->setFrameSize(cardWidth, cardHeight);
    omnibox_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    omnibox_->maxListHeight = maxListHeight;
    std::weak_ptr<CommandPalette> weak = weak_from_this();
    // The omnibox belongs to the palette, so a strong pointer in its callbacks would form a cycle
    // and keep both alive.
    omnibox_->rank = [weak](const std::string& query) {
        auto self = weak.lock();
        return self ? self->rank(query) : std::vector<PaletteSection>{};
    };
    omnibox_->onChoose = [weak](const PaletteItem& item) {
        if (auto self = weak.lock()) self->choose(item);
    };
    omnibox_->onCancel = [weak] {
        if (auto self = weak.lock()) self->hide();
    };
    omnibox_->onHeightChange = [weak](double height) {
        if (auto self = weak.lock()) self->fit(height);
    };
    background_->addSubview(omnibox_);

    content_ = std::make_shared<ui::ViewWindowContent>(root_);
    panel_->setContent(content_);
    // Losing the keyboard (a click elsewhere, another window of ours taking it) closes it.
    if (auto* notice = dynamic_cast<platform::KeyStatusNotice*>(panel_.get()))
        notice->setResignKeyHandler([weak] {
            if (auto self = weak.lock()) self->hide();
        });
    root_->noteBuilt();
}

// Does the first catalog, reload and ordering of the window ahead of use. The panel is transparent
// and far off screen meanwhile, so nothing flashes; place() and the fade in present() later
// replace both settings.
void CommandPalette::prewarm() {
    panel_->setAlpha(0);
    panel_->setFrame({-10000, -10000, panelWidth, panelHeight});
    const OrvaneState state = daemon_.publishedState();
    index_ = PaletteIndex(PaletteCatalog::items(state, daemon_.installedApps(), std::nullopt));
    omnibox_->reload(std::nullopt, false);
    panel_->orderFront();
    panel_->orderOut();
    std::vector<std::string> paths;
    for (const auto& app : environment_.workspace.runningApplications())
        if (app.bundlePath) paths.push_back(*app.bundlePath);
    // The icon store is optional; without one the collected paths are unused.
    if (environment_.omnibox.icons) environment_.omnibox.icons->render(paths);
}

std::set<std::string> CommandPalette::running() {
    return PaletteCard::runningNames(environment_.workspace);
}

// Must come first when opening: rank() and place() choose by mode_, and the opening time in the
// trace is measured from here.
void CommandPalette::begin(Mode mode) {
    openedAt_ = environment_.runtime.clock().uptime();
    mode_ = mode;
}

// Opens with a catalog that knows no focused window, so the panel does not wait for that query.
// addMoveCommands() rebuilds the catalog once the window is known.
void CommandPalette::show(const std::string& query) {
    begin({Mode::Kind::commands, 0});
    // Read before present() makes the panel key, while the application the user was working in can
    // still be the frontmost.
    std::optional<int32_t> frontmost;
    if (auto app = environment_.workspace.frontmostApplication()) frontmost = app->pid;
    const auto started = environment_.runtime.clock().uptime();
    OrvaneState state = daemon_.publishedState();
    index_ = PaletteIndex(PaletteCatalog::items(state, daemon_.installedApps(), std::nullopt));
    InputTrace::shared().log([&] {
        return formatted("palette catalog %.2fms",
                         milliseconds(environment_.runtime.clock().uptime() - started), 0);
    });
    omnibox_->field().setPlaceholder("Workspaces, windows, apps, commands\u2026");
    present(query);
    // Hands over the snapshot the first catalog was made from, so both catalogs describe the same
    // windows. It is moved, being needed no more here.
    addMoveCommands(frontmost, std::move(state));
}

void CommandPalette::showNewTab(uint32_t beside) {
    begin({Mode::Kind::newTab, beside});
    const OrvaneState state = daemon_.publishedState();
    index_ = PaletteIndex(PaletteCatalog::newTabItems(daemon_.installedApps(), running(), beside));
    // The window may be missing from the snapshot; the placeholder then falls back to general
    // words, and placement() to the pointer's screen.
    const WindowRecord* record = state.windows.record(beside);
    omnibox_->field().setPlaceholder(
        "New tab beside " + (record ? record->appName : std::string("this window")) + "\u2026");
    present("");
}

void CommandPalette::showOpenCentred() {
    begin({Mode::Kind::openCentred, 0});
    index_ = PaletteIndex(PaletteCatalog::openCentredItems(daemon_.installedApps(), running()));
    omnibox_->field().setPlaceholder("Open centred\u2026");
    present("");
}

// Common end of the three ways to open. index_, mode_ and the placeholder must be set before the
// call. It also serves a panel that is already up or fading out.
void CommandPalette::present(const std::string& query) {
    // A new number makes a fade-out still under way out of date, so its completion leaves the
    // panel alone.
    const std::uint64_t presentation = ++presentation_;
    (void)presentation;
    fadingOut_ = false;
    // Read before the reload, since rank() uses boosts_; usage recorded while the panel is open
    // counts from the next presentation.
    boosts_ = environment_.usage.boosts();
    omnibox_->reload(query, false);
    place();
    // Stops a running fade first, which could otherwise go on changing the alpha set below. The
    // panel is placed and transparent before it comes to the front, so it is not seen at its old
    // position.
    environment_.animator.cancel("alpha:" + std::to_string(panel_->number()));
    panel_->setAlpha(0);
    panel_->orderFront();
    panel_->makeKey();
    omnibox_->focus();
    environment_.animator.animateAlpha(panel_, 1, fadeIn, ui::TimingCurve::defaultCurve());
    InputTrace::shared().log([&] {
        char text[128];
        std::snprintf(text, sizeof text, "palette open %.1fms items=%zu mode=%s",
                      milliseconds(environment_.runtime.clock().uptime() - openedAt_),
                      index_.items.size(),
                      mode_.kind == Mode::Kind::commands ? "commands" : "newTab");
        return std::string(text);
    });
}

// Works out the panel's lower left corner from its arguments and the size constants alone. A new
// tab opens over its window; the other modes, or a window not in the state, use the pointer's
// screen. Without screens there is no answer.
std::optional<platform::ScreenPoint> CommandPalette::placement(
    const Mode& mode, const OrvaneState& state, const std::vector<platform::Screen>& screens,
    double mainHeight, const platform::ScreenPoint& pointer) {
    const double w = panelWidth, h = panelHeight;
    const WindowRecord* record =
        mode.kind == Mode::Kind::newTab ? state.windows.record(mode.beside) : nullptr;
    if (record && !screens.empty()) {
        const Rect& r = record->frame;
        // Window records measure y downward from the top of the main screen. With a main height of
        // 900, a window at y = 100 and 500 tall has its lower edge at 900 - 600 = 300.
        const platform::ScreenRect up{r.x, mainHeight - (r.y + r.height), r.width, r.height};
        const platform::ScreenPoint centre{up.x + up.width / 2, up.y + up.height / 2};
        // The first screen stands in when none contains the window's centre, for example with a
        // window dragged mostly off the edge.
        const platform::Screen* screen = &screens.front();
        for (const auto& candidate : screens) {
            const auto& f = candidate.frame;
            const bool intersects = up.x < f.x + f.width && f.x < up.x + up.width &&
                                    up.y < f.y + f.height && f.y < up.y + up.height;
            if (intersects && contains(f, centre)) {
                screen = &candidate;
                break;
            }
        }
        const auto& v = screen->visibleFrame;
        // The limits are widened by the margin, so the empty border may pass the edge of the
        // screen while the card stays inside. If the visible frame is narrower than the card, the
        // right-hand limit wins.
        const double x =
            std::min(std::max(centre.x - w / 2, v.x - margin), v.x + v.width - w + margin);
        // The card's top is one margin below the panel's top, hence the added margin. It goes 24
        // points below the window's top or at the top of the visible frame, whichever is lower.
        // The outer limit then keeps the panel from sinking more than a margin below the visible
        // frame.
        const double y =
            std::max(std::min(v.y + v.height, up.y + up.height - 24) + margin - h, v.y - margin);
        return platform::ScreenPoint{x, y};
    }
    if (screens.empty()) return std::nullopt;
    const platform::Screen* screen = &screens.front();
    for (const auto& candidate : screens) {
        if (contains(candidate.frame, pointer)) {
            screen = &candidate;
            break;
        }
    }
    const auto& v = screen->visibleFrame;
    // Puts the card's top a fifth of the way down: in a visible frame 1000 high starting at 0 it
    // lies at 800, whatever the height of the list.
    return platform::ScreenPoint{v.x + v.width / 2 - w / 2,
                                 v.y + v.height - 0.2 * v.height + margin - h};
}

void CommandPalette::place() {
    auto& displays = environment_.displays;
    auto origin =
        placement(mode_, daemon_.publishedState(), displays.screens(),
                  displays.bounds(displays.mainDisplay()).height, displays.mouseLocation());
    // With no screen to place it on, the panel keeps its last frame.
    if (!origin) return;
    panel_->setFrame({origin->x, origin->y, panelWidth, panelHeight});
}

// Called by the omnibox for a query, and reads index_, boosts_ and mode_ as they are at that
// moment. Opening centred shares the new-tab ranking. The trace gets the length of the query, not
// its text.
std::vector<PaletteSection> CommandPalette::rank(const std::string& query) {
    const auto started = environment_.runtime.clock().uptime();
    auto sections = mode_.kind == Mode::Kind::commands
                        ? PaletteRanking::sections(query, index_, boosts_)
                        : PaletteRanking::newTabSections(query, index_, boosts_);
    InputTrace::shared().log([&] {
        return formatted("palette rank %.2fms query=%ld",
                         milliseconds(environment_.runtime.clock().uptime() - started),
                         static_cast<long>(UnicodeText::characters(query).size()));
    });
    return sections;
}

// Keeps the card's top edge fixed and lets it grow downward inside a panel of constant size.
// Moving views instead of resizing the window leaves the position from place() valid.
void CommandPalette::fit(double height) {
    const ui::ViewRect target{margin, panelHeight - margin - height, cardWidth, height};
    // An unchanged height stops here, which spares the three frame changes.
    if (card_->frame() == target) return;
    card_->setFrame(target);
    background_->setFrame({0, 0, cardWidth, height});
    omnibox_->setFrameSize(cardWidth, height);
}

// Records the use before anything else, so that it also counts for the item that leads to a second
// list.
void CommandPalette::choose(const PaletteItem& item) {
    InputTrace::shared().log([&] { return "palette choose " + item.id; });
    environment_.usage.record(item.id);
    // This choice turns the open panel into the app list, with no fade-out between; the remaining
    // choices close it.
    if (std::holds_alternative<PaletteItem::Action::PickOpenCentred>(item.action.value)) {
        showOpenCentred();
        return;
    }
    hide();
    std::weak_ptr<CommandPalette> weak = weak_from_this();
    // The action is copied out of the item, which need not outlive this call. If the palette is
    // gone by the time the block runs, the action is dropped.
    environment_.runtime.mainQueue().async([weak, action = item.action] {
        auto self = weak.lock();
        if (!self) return;
        PaletteActions(self->daemon_, self->environment_.runtime, self->environment_.displays)
            .perform(action, [weak] {
                // This can arrive while the panel is still fading out. present() then cancels the
                // fade and starts a new presentation, so the panel stays up.
                if (auto palette = weak.lock()) palette->showOpenCentred();
            });
    });
}

// Asks for the focused window on a background queue and returns at once. There is nothing to add
// when no application is in front, when it is this program, or when the daemon does not read
// focused windows.
void CommandPalette::addMoveCommands(std::optional<int32_t> frontmostPID, OrvaneState state) {
    if (!frontmostPID || *frontmostPID == environment_.workspace.ownPid() ||
        !daemon_.readsFocusedWindows())
        return;
    std::weak_ptr<CommandPalette> weak = weak_from_this();
    PaletteDaemon* daemon = &daemon_;
    platform::Runtime* runtime = &environment_.runtime;
    const int32_t pid = *frontmostPID;
    // The palette may go while the query runs; the daemon and the runtime outlive it.
    environment_.runtime.globalQueue(QualityOfService::userInitiated)
        .async([weak, daemon, runtime, pid, state = std::move(state)]() mutable {
            auto focused = daemon->focusedWindowID(pid);
            // A window that the snapshot does not know cannot be offered for moving, so the first
            // catalog stays.
            if (!focused || !state.windows.record(*focused)) return;
            runtime->mainQueue().async([weak, focused, state = std::move(state)] {
                auto self = weak.lock();
                // The answer may come after the user closed the palette or went on to another
                // mode, whose index must not be overwritten.
                if (!self || !self->isShown() || self->mode_.kind != Mode::Kind::commands) return;
                self->index_ = PaletteIndex(
                    PaletteCatalog::items(state, self->daemon_.installedApps(), focused));
                self->omnibox_->reload(std::nullopt, true);
            });
        });
}

// A panel that is fading out is still visible as a window but counts as closed here.
bool CommandPalette::isShown() const {
    return panel_->isVisible() && !fadingOut_;
}

// Reached from cancel, from a choice and from the loss of the keyboard, which can follow one
// another for the same closing. The second call finds fadingOut_ set and leaves the first fade to
// finish.
void CommandPalette::hide() {
    if (!panel_->isVisible() || fadingOut_) return;
    fadingOut_ = true;
    // Kept by value for the completion: if the fade starts at presentation 3 and the palette
    // reopens as 4, the numbers differ and the panel is not ordered out.
    const std::uint64_t presentation = presentation_;
    std::weak_ptr<CommandPalette> weak = weak_from_this();
    environment_.animator.animateAlpha(panel_, 0, fadeOut, ui::TimingCurve::defaultCurve(),
                                       [weak, presentation](bool) {
                                           auto self = weak.lock();
                                           // A presentation begun during the fade keeps the panel
                                           // up.
                                           if (!self || self->presentation_ != presentation) return;
                                           self->fadingOut_ = false;
                                           self->panel_->orderOut();
                                       });
}

}  // namespace orvane
