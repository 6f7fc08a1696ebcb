/*
 * Owns the App Pins window and what fills it: the model, the icons, the picker and the declarative
 * host. The first show() builds the window and later ones reuse it, since closing merely hides it.
 * Changes travel in a circle: a click calls the model's pin or unpin, the wrapped callback changes
 * the outside state, and refresh() reads that state back into the model, which the view observes.
 * Handlers hold the controller weakly, because it owns the objects that hold them.
 */
#include "Settings/AppPins/AppPinsWindowController.h"

#include <cmath>

#include "KeyStatusNotice.h"
#include "Settings/AppPins/AppPinsView.h"
#include "ViewWindowContent.h"

namespace orvane {

// Construction takes two steps because the model's callbacks need a weak pointer to the
// controller, which exists once make_shared has returned. Until model_ is set here, refresh() and
// show() must not be called.
std::shared_ptr<AppPinsWindowController> AppPinsWindowController::make(
    Services services, std::function<OrvaneState()> readState, AppPinsModel::Pin pin,
    AppPinsModel::Unpin unpin) {
    auto controller =
        std::make_shared<AppPinsWindowController>(Token{}, services, std::move(readState));
    std::weak_ptr<AppPinsWindowController> weak = controller;
    controller->model_ = std::make_unique<AppPinsModel>(
        services.workspace,
        [weak, pin = std::move(pin)](const std::string& bundleID, const std::string& name,
                                     const std::string& workspaceID) {
            // The change goes first, so that the refresh reads a state that already contains it.
            // The lock comes after it and finds nothing if the controller went away meanwhile.
            pin(bundleID, name, workspaceID);
            if (auto self = weak.lock()) self->refresh();
        },
        [weak, unpin = std::move(unpin)](const std::string& bundleID) {
            unpin(bundleID);
            if (auto self = weak.lock()) self->refresh();
        });
    return controller;
}

// The parameter has been moved from by the time icons_ is built, so icons_ takes the workspace
// from the member; services_ has to be declared before icons_ for that to be initialised.
AppPinsWindowController::AppPinsWindowController(Token, Services services,
                                                 std::function<OrvaneState()> readState)
    : services_(std::move(services)),
      readState_(std::move(readState)),
      icons_(services_.workspace),
      picker_("Pin", AppPinsView::pickerHeight) {}

// The panel is built on the window, so it goes first. Unlike close(), this really closes the
// window.
AppPinsWindowController::~AppPinsWindowController() {
    panel_.reset();
    if (window_) window_->close();
}

// Hides the window and keeps it with its host and panel, so the next show() brings back the same
// one. Before the first show() it does nothing.
void AppPinsWindowController::close() {
    if (window_) window_->orderOut();
}

void AppPinsWindowController::refresh() {
    model_->update(readState_());
}

void AppPinsWindowController::makeWindow() {
    platform::ManagedWindowStyle style;
    style.title = title;
    style.titled = true;
    style.closable = true;
    style.resizable = true;
    style.minWidth = AppPinsView::minWidth;
    style.minHeight = AppPinsView::minHeight;
    // Stays at the origin when there are no screens to centre on.
    platform::ScreenRect frame{0, 0, width, height};
    const auto screens = services_.displays.screens();
    const auto main = services_.displays.mainDisplay();
    for (const auto& screen : screens)
        if (screen.screenNumber == main || &screen == &screens.back()) {
            const auto& visible = screen.visibleFrame;
            frame.x = std::round(visible.x + (visible.width - width) / 2);
            frame.y = std::round(visible.y + (visible.height - height) / 2);
            break;
        }
    window_ = services_.windows.makeManagedWindow(frame, level, style);
    // A strong pointer in the handlers below would form a cycle through panel_, window_ and host_,
    // and the controller would not be destroyed.
    std::weak_ptr<AppPinsWindowController> weak = weak_from_this();
    panel_ = std::make_unique<ui::KeyPanel>(window_);
    panel_->onClose = [weak] {
        if (auto self = weak.lock()) self->close();
    };
    // Key status notices are an optional interface; a window without it works on, but
    // windowDidBecomeKey() is not called from here.
    if (auto* notice = dynamic_cast<platform::KeyStatusNotice*>(window_.get()))
        notice->setBecomeKeyHandler([weak] {
            if (auto self = weak.lock()) self->windowDidBecomeKey();
        });
    // The view refers to the model and icons held by this controller and is copied into the host's
    // build function, so neither may be replaced while host_ lives. A null picker simply leaves
    // the section without its picker row.
    AppPinsView view{*model_, icons_,
                     [weak](const std::string& workspaceID, std::function<void()> done) {
                         auto self = weak.lock();
                         return self ? self->pickerView(workspaceID, std::move(done)) : nullptr;
                     }};
    host_ = std::make_unique<ui::DeclarativeHost>(
        ui::DeclarativeHost::Services{services_.runtime, services_.theme, services_.text,
                                      &services_.animator, nullptr, services_.menus},
        [view, weak, window = std::weak_ptr(window_)](ui::BuildContext& context) {
            using ui::Node;
            Node body = view.body(context).background(
                Node::rectangle().fill(ui::Paint::named("windowBackgroundColor")));
            // The window is held weakly as the host is mounted in it. If it is gone, or the panel
            // does not ask for a drawn button, the plain body is enough.
            const auto shown = window.lock();
            if (!shown || !ui::KeyPanel::drawsOwnCloseButton(*shown)) return body;
            // No window manager's title bar: a close button of its own, in the corner.
            Node close = Node::button(
                             Node::symbol("xmark", 10, 600).foreground(ui::Paint::secondary()),
                             [weak] {
                                 if (auto self = weak.lock()) self->close();
                             },
                             ui::ButtonStyle::borderless)
                             .help("Close")
                             .identifier(closeIdentifier)
                             .padding(8);
            return Node::zstack({std::move(body), std::move(close)},
                                {ui::HorizontalAlignment::trailing, ui::VerticalAlignment::top});
        });
    // Mounting comes before the content is read, so that the cast sees what the window holds
    // afterwards; content of another type is left without a window pointer.
    host_->mount(*window_);
    if (auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window_->content()))
        content->setWindow(window_);
    panel_->attach();
}

// The paths are those pinned at this moment in any workspace, not just in this section. The choice
// is pinned to the captured workspaceID, and the callback's third argument is ignored. It goes
// through the model's pin, so the sections refresh as after a click in a row.
std::shared_ptr<ui::View> AppPinsWindowController::pickerView(const std::string& workspaceID,
                                                              std::function<void()> done) {
    std::weak_ptr<AppPinsWindowController> weak = weak_from_this();
    return picker_.view(
        workspaceID, model_->pinnedPaths(),
        [weak, workspaceID](const std::string& bundleID, const std::string& name,
                            const std::string&) {
            if (auto self = weak.lock()) self->model_->pin(bundleID, name, workspaceID);
        },
        std::move(done), services_.pickerSurroundings);
}

// Refreshing first gives the window current sections from its first build and brings a reused one
// up to date before it appears. The level is set at each call, and the application is activated
// before the window is made key; the outcome of the activation is ignored.
void AppPinsWindowController::show() {
    refresh();
    if (!window_) makeWindow();
    window_->setLevel(level);
    (void)services_.workspace.activate(services_.workspace.ownPid());
    window_->makeKey();
    window_->orderFront();
}

}  // namespace orvane
