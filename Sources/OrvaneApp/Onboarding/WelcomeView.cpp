/*
 * Runs the welcome window as a small state machine over published fields. The button actions and
 * the activation observer change those fields, and body() picks the page from setup, trusted and
 * restoring. A first run goes from the previews to permissions and, once trusted, to the layout
 * page; restoring access begins at permissions and stays there. The outcome leaves through end_,
 * preceded on a first run by choose_ with the layout. Callbacks that may come late hold a weak
 * reference to alive_ and test it before they touch the view.
 */
#include "Onboarding/WelcomeView.h"

#include <algorithm>

#include "Onboarding/FirstLayoutPicker.h"
#include "Settings/SegmentedPicker.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/CentreStageShowcase.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/DisplaysShowcase.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/GesturesShowcase.h"
#include "Showcase/ShowcaseEnvironment.h"

namespace orvane {

namespace {

using ui::Node;
using ui::Paint;
using ui::TextFont;
using ui::TextStyle;

// In the order of the enum, because previewPage() passes the demo's number as the selected segment
// and turns a clicked index back into a demo through this table.
constexpr WelcomeView::Demo demos[] = {WelcomeView::Demo::focus, WelcomeView::Demo::spaces,
                                       WelcomeView::Demo::screens};

// Stretches the node's frame to the width on offer; the alignment then decides where narrower
// content sits within it.
Node fullWidth(Node node, ui::HorizontalAlignment alignment) {
    return node.frame(ui::Node::Frame{std::nullopt,
                                      std::nullopt,
                                      std::nullopt,
                                      ui::infinity,
                                      std::nullopt,
                                      std::nullopt,
                                      {alignment}});
}

Node title(const std::string& text) {
    return Node::text(text, TextFont::styled(TextStyle::largeTitle, 700));
}

}  // namespace

// The member setup starts from the member restoring, which works because restoring is declared
// before it in the class. When access is being restored, setup is therefore true from the start
// and the previews are skipped.
WelcomeView::WelcomeView(Services services, LaunchGate::Screen screen, double contentHeight,
                         std::function<void(DisplayMode)> choose, std::function<void(int)> end)
    : restoring(screen == LaunchGate::Screen::restoreAccess),
      setup(*this, restoring),
      services_(services),
      contentHeight_(contentHeight),
      choose_(std::move(choose)),
      end_(std::move(end)) {
    // Active while our own application is the frontmost one (on X11: one of our windows has
    // the focus), so the previews stop while the user is elsewhere.
    activation_ = services_.workspace.observe(
        platform::SystemEvent::didActivateApplication,
        [this, alive = std::weak_ptr<bool>(alive_)](const platform::WorkspaceNote& note) {
            // The alive test has to come before any use of this. A note that names no application
            // leaves the active state as it was.
            if (alive.expired() || !note.application) return;
            setActive(note.application->pid == services_.workspace.ownPid());
        });
}

// Ends the observation first, while the members its handler uses still exist.
WelcomeView::~WelcomeView() {
    activation_ = {};
}

// A visible height of 580 gives 520, while 800 would give 740 and is cut to 540.
double WelcomeView::contentHeight(std::optional<double> visibleHeight) {
    if (!visibleHeight) return maxContentHeight;
    return std::min(*visibleHeight - 60, maxContentHeight);
}

// A scrolling area of 479 leaves 259, cut to 220; one of 379 gives 159; one of 300 leaves 80,
// raised to 120.
double WelcomeView::previewHeight(double scrollHeight) {
    return std::clamp(scrollHeight - 220, 120.0, 220.0);
}

// The text is also part of the preview's node id, so two demos must not share a label.
std::string WelcomeView::label(Demo demo) {
    switch (demo) {
        case Demo::focus:
            return "Centre Stage";
        case Demo::spaces:
            return "Workspaces";
        case Demo::screens:
            return "Displays";
    }
    return {};
}

std::string WelcomeView::caption(Demo demo) {
    switch (demo) {
        case Demo::focus:
            return "Double-tap with four fingers to bring a group forward. Double-tap again to put "
                   "it back.";
        case Demo::spaces:
            return "With Tindra swipes enabled, swipe sideways with four fingers to switch "
                   "workspaces or up for Overview.";
        case Demo::screens:
            return "Unplug a display to bring its windows onto your laptop. Reconnect it to put "
                   "them back.";
    }
    return {};
}

// Reads trust on the way in, so a user who has already granted access goes straight to the layout
// page. Clearing both flags keeps a hint from an earlier visit off the permissions page.
void WelcomeView::continueToSetup() {
    trusted.set(services_.accessibility.isProcessTrusted());
    checked.set(false);
    openFailed.set(false);
    setup.set(true);
}

// Leaves the picked layout and demo as they are, so both are still selected when the user returns;
// continuing again reads trust afresh.
void WelcomeView::back() {
    setup.set(false);
}

// Setting checked lets the page say that access isn't active yet if the answer is still no.
// openFailed has to be cleared, as its hint would be shown instead.
void WelcomeView::checkAgain() {
    openFailed.set(false);
    checked.set(true);
    trusted.set(services_.accessibility.isProcessTrusted());
}

// Coming back from System Settings during setup counts as a check, so a new grant shows without a
// click. On the preview page no check is needed, because continueToSetup() makes one.
void WelcomeView::setActive(bool isActive) {
    active.set(isActive);
    if (isActive && setup.get()) checkAgain();
}

// Only remembers the card; choose_ hears of it in start(), so the user can still change the choice
// or go back.
void WelcomeView::select(DisplayMode picked) {
    mode.set(picked);
}

void WelcomeView::show(Demo picked) {
    demo.set(picked);
}

// Asks for trust again, since it may have been withdrawn after the page was built. If so, nothing
// is started, and the cleared trusted flag brings back the permissions page with its hint.
void WelcomeView::start() {
    checkAgain();
    if (!trusted.get()) return;
    // The layout is handed over before end_ closes the run, so the caller has it when the window
    // is done. Restoring access offers no layout page, so the default mode must not be reported as
    // a choice.
    if (!restoring && choose_) choose_(mode.get());
    if (end_) end_(1);
}

// Ends with 0 without calling choose_, so a layout picked before quitting is dropped.
void WelcomeView::quit() {
    if (end_) end_(0);
}

void WelcomeView::openSettings() {
    // Takes away the hint of an earlier check; openFailed stays until settingsOpened() overwrites
    // it with the new result.
    checked.set(false);
    // Lowered to the normal level, so that System Settings can come in front of it.
    std::optional<std::int32_t> level;
    // The old level is kept so that a failed open can put it back. Without a window it stays empty
    // and settingsOpened() leaves levels alone.
    if (window_) {
        level = window_->level();
        window_->setLevel(0);
    }
    // The completion uses only what it captured and passes the result to the main queue, so the
    // view is not touched on whatever thread the answer arrives.
    services_.workspace.openURLs(
        {settingsURL}, "", platform::OpenConfiguration{},
        [this, alive = std::weak_ptr<bool>(alive_), level,
         &queue = services_.runtime.mainQueue()](std::optional<std::string> error) {
            // The alive test belongs inside the queued block: the view could be destroyed between
            // queueing and running, and a test made earlier would miss that.
            queue.async([this, alive, level, opened = !error.has_value()] {
                if (!alive.expired()) settingsOpened(opened, level);
            });
        });
}

// On success the window stays at the normal level, behind or beside System Settings. On failure it
// gets its former level back, so one lowered from 8 returns to 8, and the hint on where to look
// appears.
void WelcomeView::settingsOpened(bool opened, std::optional<std::int32_t> level) {
    openFailed.set(!opened);
    if (!opened && level && window_) window_->setLevel(*level);
}

Node WelcomeView::previewPage(ui::BuildContext& context) {
    std::vector<std::string> labels;
    for (Demo d : demos) labels.push_back(label(d));
    Node picker = SegmentedPicker{std::move(labels), static_cast<std::size_t>(demo.get()),
                                  [this](std::size_t index) { show(demos[index]); }, 390,
                                  "onboarding.preview"};

    const showcase::ShowcaseServices showcaseServices{services_.runtime, services_.animator,
                                                      services_.text};
    Node scene;
    switch (demo.get()) {
        case Demo::focus:
            scene = showcase::showcaseNode(
                context, "onboarding.demo.focus",
                {showcase::CentreStageScene::duration, showcase::CentreStageScene::still},
                [](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    showcase::CentreStageShowcase{0.75}.draw(d, bounds, t);
                },
                showcaseServices);
            break;
        case Demo::spaces:
            scene = showcase::showcaseNode(
                context, "onboarding.demo.spaces",
                {showcase::GesturesScene::duration, showcase::GesturesScene::still},
                [](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    showcase::GesturesShowcase{}.draw(d, bounds, t);
                },
                showcaseServices);
            break;
        case Demo::screens:
            scene = showcase::showcaseNode(
                context, "onboarding.demo.screens",
                {showcase::DisplaysScene::duration, showcase::DisplaysScene::still},
                [](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    showcase::DisplaysShowcase{}.draw(d, bounds, t);
                },
                showcaseServices);
            break;
    }
    // The bar is taken off first: a content height of 540 leaves 479 to scroll, and so a preview
    // of 220.
    const double height = previewHeight(contentHeight_ - bottomBarHeight);
    // The id changes with the demo, so a switch replaces the node and fades by opacity instead of
    // updating the old one in place. showcasePaused is set here, around the scene, to stop it
    // while another application is active.
    Node preview = scene.frame(std::nullopt, height)
                       .padding(ui::EdgeInsets{10, 0, 10, 0})
                       .fillWidth()
                       .background(Node::roundedRectangle(18).fill(Paint::primary(0.045)))
                       .environment(showcase::showcasePaused, !active.get())
                       .id(std::string("onboarding.demo.") + label(demo.get()))
                       .transition(ui::Transition::opacity())
                       .identifier("onboarding.demo");

    // The caption reserves two lines even when it needs one, so the page keeps its height when the
    // demo changes.
    return Node::vstack(
        {title("See how Tindra arranges your windows")
             .multilineAlignment(ui::TextAlignment::centred),
         Node::text("Try the previews below. Nothing on your desktop will change.")
             .foreground(Paint::secondary()),
         picker, preview,
         Node::text(caption(demo.get()))
             .lineLimit(2)
             .reservesLines(2)
             .multilineAlignment(ui::TextAlignment::centred)
             .frame(ui::Node::Frame{std::nullopt, std::nullopt, std::nullopt, 455, std::nullopt,
                                    std::nullopt, ui::Alignment::centre()})
             .identifier("onboarding.caption")},
        ui::HorizontalAlignment::centre, 14);
}

// The trusted variant appears only when restoring access, because body() sends a trusted first run
// to the layout page.
Node WelcomeView::permissionsPage(ui::BuildContext&) {
    const bool isTrusted = trusted.get();
    std::vector<Node> card;
    card.push_back(
        Node::hstack({Node::symbol(isTrusted ? "checkmark.circle.fill" : "accessibility",
                                   TextFont::size(TextStyle::headline), 600),
                      Node::text(isTrusted ? "Accessibility verified" : "Accessibility required",
                                 TextFont::styled(TextStyle::headline))},
                     ui::VerticalAlignment::centre, 6)
            .identifier("onboarding.accessibility"));
    if (isTrusted) {
        card.push_back(Node::text(
            "You\u2019re ready. Use Tindra in the menu bar to pause, open Settings or quit."));
    } else {
        card.push_back(Node::text(
            "Turn on Tindra under Device Control and Data Access or Accessibility. If it\u2019s "
            "missing, click + to add it. Then return here."));
        card.push_back(Node::hstack(
            {Node::button("Open Accessibility Settings", [this] { openSettings(); })
                 .identifier("onboarding.openSettings"),
             Node::button("Check again", [this] { checkAgain(); }).identifier("onboarding.check")},
            ui::VerticalAlignment::centre, 8));
        // A failed open takes precedence over an unsuccessful check, and with neither flag set
        // there is no hint, so a first visit doesn't begin with a complaint.
        if (openFailed.get() || checked.get())
            card.push_back(Node::text(openFailed.get() ? openFailedHint : notActiveYet,
                                      TextFont::styled(TextStyle::callout))
                               .foreground(Paint::secondary())
                               .identifier("onboarding.hint"));
    }
    Node accessCard =
        fullWidth(Node::vstack(std::move(card), ui::HorizontalAlignment::leading, 12),
                  ui::HorizontalAlignment::leading)
            .padding(18)
            .background(Node::roundedRectangle(14).fill(Paint::named("windowBackgroundColor")));
    return Node::vstack(
        {title(restoring ? "Restore Accessibility access" : "Let Tindra arrange your windows"),
         Node::text(restoring ? "Tindra can\u2019t move or resize windows without Accessibility. "
                                "Your saved session stays untouched until you resume."
                              : "Tindra needs Accessibility to move and resize windows in other "
                                "apps. Turning it on won\u2019t start window management."),
         accessCard,
         Node::vstack(
             {Node::text(restoring ? "When you resume" : "When you start",
                         TextFont::styled(TextStyle::headline)),
              Node::text("Tindra arranges open windows, may show hidden apps and enables "
                         "keyboard shortcuts. It hides the green button\u2019s tiling menu until "
                         "you quit."),
              Node::text("Screen Recording is optional. It lets Tindra show live window "
                         "previews.")
                  .foreground(Paint::secondary())},
             ui::HorizontalAlignment::leading, 6)},
        ui::HorizontalAlignment::leading, 18);
}

Node WelcomeView::bottomBar(ui::BuildContext&) {
    using ui::ButtonStyle;
    using ui::ControlSize;
    std::vector<Node> row;
    // Added before the page is looked at, so quitting and its cancel shortcut are there on every
    // page.
    row.push_back(Node::button(
                      "Quit Tindra", [this] { quit(); }, ButtonStyle::standard, ControlSize::large)
                      .keyboardShortcutCancel()
                      .identifier("onboarding.quit"));
    // Takes up the free width, which keeps the quit button apart at the leading edge and the
    // others at the trailing one.
    row.push_back(Node::spacer());
    if (!setup.get()) {
        row.push_back(Node::button(
                          "Continue to setup", [this] { continueToSetup(); },
                          ButtonStyle::prominent, ControlSize::large)
                          .keyboardShortcutDefault()
                          .identifier("onboarding.continue"));
    } else {
        // Restoring access has no preview page to go back to.
        if (!restoring)
            row.push_back(Node::button(
                              "Back", [this] { back(); }, ButtonStyle::standard, ControlSize::large)
                              .identifier("onboarding.back"));
        // Greyed out until access is granted, though start() makes its own check as well. Unlike
        // the continue button it has no default shortcut.
        row.push_back(Node::button(
                          restoring ? "Resume managing windows" : "Start managing windows",
                          [this] { start(); }, ButtonStyle::prominent, ControlSize::large)
                          .disabled(!trusted.get())
                          .identifier("onboarding.start"));
    }
    return Node::hstack(std::move(row), ui::VerticalAlignment::centre, 14)
        .padding(ui::EdgeInsets{16, 24, 16, 24});
}

Node WelcomeView::body(ui::BuildContext& context) {
    // Ties this build to the view's published fields, so that a change to one of them gets the
    // page built again.
    context.observe(*this);
    Node page;
    // Trust is tested on each build, so losing it on the layout page leads back to permissions.
    // The separate page ids let the opacity transition below treat a change of page as a
    // replacement.
    if (!setup.get()) {
        page = previewPage(context).id("onboarding.page.preview");
    } else if (trusted.get() && !restoring) {
        // The picker lasts only for this build; its callback captures the view, not the picker, so
        // it still works when a card is clicked later.
        FirstLayoutPicker picker{mode.get(), [this](DisplayMode m) { select(m); },
                                 context.theme().accent().value_or(ui::Color::systemBlue())};
        page = picker.body().id("onboarding.page.layout");
    } else {
        page = permissionsPage(context).id("onboarding.page.permissions");
    }
    const double scrollHeight = contentHeight_ - bottomBarHeight;
    page = page.transition(ui::Transition::opacity());
    // The scrolling height is a minimum here: a short page is centred in the area, and a taller
    // one grows past it and scrolls.
    Node content =
        fullWidth(page.padding(ui::EdgeInsets{16, 34, 16, 34}), ui::HorizontalAlignment::centre)
            .frame(ui::Node::Frame{std::nullopt, std::nullopt, std::nullopt, ui::infinity,
                                   scrollHeight, std::nullopt, ui::Alignment::centre()});
    // The divider and the bar stay outside the scrolling part, so the buttons remain in sight
    // however long the page is.
    return Node::vstack({Node::scroll(content).frame(std::nullopt, scrollHeight), Node::divider(),
                         bottomBar(context)},
                        ui::HorizontalAlignment::centre, 0)
        .background(Node::rectangle().fill(Paint::named("windowBackgroundColor")));
}

}  // namespace orvane
