/*
 * Owns the model, the view and the window, and joins them to the daemon through two callables. A
 * change made in the form goes out through `handle`, after which `refresh` reads the whole state
 * back into the model, and the form follows. `make` wires this once; `show` fills the model and
 * builds the window on first use, and later calls reuse it. The commands, the close actions and
 * the event watcher hold the controller weakly, as they are stored in objects it owns.
 */
#include "Voice/VoiceWordsWindowController.h"

namespace orvane {

using ui::Node;
using ui::Paint;

namespace {

/// The window's own root: the title bar's drag-free strip and the form below it. The form's
/// view has the keys (its fields first, then its default button); what it leaves comes here,
/// for the list's copy.
class RootView final : public ui::View {
  public:
    RootView(ui::ViewRect frame, VoiceWordsView& words) : View(frame), words_(words) {
        setFlipped(true);
    }
    bool key(const ui::KeyEvent& event) override { return words_.key(event); }

  private:
    // Refers to the controller's own `view_`, so this root must not be used after the controller
    // is gone.
    VoiceWordsView& words_;
};

}  // namespace

std::shared_ptr<VoiceWordsWindowController> VoiceWordsWindowController::make(
    OverlayServices& overlays, platform::DisplayServer& displays, platform::Pasteboard* pasteboard,
    VoiceWordsModel::Vocabulary vocabulary, ReadState readState, Handle handle) {
    // Shared ownership is required: `makeWindow` calls `weak_from_this`, and with no shared owner
    // the weak pointers would be empty and the callbacks would do nothing.
    auto controller = std::make_shared<VoiceWordsWindowController>(
        Token{}, overlays, displays, pasteboard, std::move(vocabulary), std::move(readState));
    std::weak_ptr<VoiceWordsWindowController> weak = controller;
    // A strong pointer here would make the controller own itself through its model. `handle` is
    // captured by copy, so the command is sent even if the controller has gone; only the refresh
    // is skipped.
    controller->model_.save = [weak, handle](const std::string& text,
                                             const std::vector<std::string>& heardAs) {
        handle(commands::SetVoiceWord{text, heardAs});
        if (auto self = weak.lock()) self->refresh();
    };
    controller->model_.remove = [weak, handle](const std::string& text) {
        handle(commands::RemoveVoiceWord{text});
        if (auto self = weak.lock()) self->refresh();
    };
    return controller;
}

// `view_` keeps a reference to `model_`, which is declared before it and so is built first and
// destroyed later.
VoiceWordsWindowController::VoiceWordsWindowController(Token, OverlayServices& overlays,
                                                       platform::DisplayServer& displays,
                                                       platform::Pasteboard* pasteboard,
                                                       VoiceWordsModel::Vocabulary vocabulary,
                                                       ReadState readState)
    : overlays_(overlays),
      displays_(displays),
      pasteboard_(pasteboard),
      model_(std::move(vocabulary)),
      readState_(std::move(readState)),
      view_(model_, pasteboard) {}

void VoiceWordsWindowController::refresh() {
    model_.update(readState_());
}

void VoiceWordsWindowController::windowDidBecomeKey() {
    refresh();
}

void VoiceWordsWindowController::close() {
    if (window_) window_->orderOut();
    // Forgets the key state, so that the next time the window is seen as key counts as a change.
    wasKey_ = false;
}

void VoiceWordsWindowController::show() {
    // Comes before `makeWindow`, so the first build of the form already has its lists.
    refresh();
    if (!window_) makeWindow();
    window_->setLevel(level);
    window_->orderFront();
    window_->makeKey();
    // If the window is key already, the watcher does not refresh a second time; if not, it
    // refreshes when it first sees the focus arrive.
    wasKey_ = window_->isKey();
    if (content_) content_->makeFirstResponder(host_->view().get());
}

void VoiceWordsWindowController::makeWindow() {
    // Centred on the main display (model rectangles are y down; the window's are y up).
    const Rect screen = displays_.bounds(displays_.mainDisplay());
    const double mainHeight = overlays_.mainHeight ? overlays_.mainHeight() : screen.height;
    // On a 1920 by 1080 main display at the origin, x is (1920 - 560) / 2 = 680 and top is (1080 -
    // 440) / 2 = 320; with a main height of 1080 the window's lower edge becomes 1080 - (320 +
    // 440) = 320.
    const double x = screen.x + (screen.width - width) / 2;
    const double top = screen.y + (screen.height - height) / 2;
    // A top-level window of its own, so it takes the focus the ordinary way (no keyboard
    // grab) and the window manager's close reaches it; its title bar is drawn below.
    platform::ManagedWindowStyle style;
    style.title = title;
    style.minWidth = width;
    style.minHeight = height;
    window_ = overlays_.windowHost.makeManagedWindow(
        platform::ScreenRect{x, mainHeight - (top + height), width, height}, level, style);
    window_->setHasShadow(true);

    std::weak_ptr<VoiceWordsWindowController> weak = weak_from_this();
    panel_ = std::make_unique<ui::KeyPanel>(window_);
    panel_->onClose = [weak] {
        if (auto self = weak.lock()) self->close();
    };
    host_ = std::make_unique<ui::DeclarativeHost>(
        ui::DeclarativeHost::Services{overlays_.runtime, overlays_.theme, *overlays_.text,
                                      &overlays_.animator, pasteboard_},
        [this, weak](ui::BuildContext& context) {
            Node titleBar =
                Node::zstack(
                    {Node::text(title, ui::TextFont::styled(ui::TextStyle::headline))
                         .identifier(titleText),
                     Node::hstack(
                         {Node::button(
                              Node::symbol("xmark", 10, 600).foreground(Paint::secondary()),
                              [weak] {
                                  if (auto self = weak.lock()) self->close();
                              },
                              ui::ButtonStyle::borderless)
                              .identifier(closeButton),
                          Node::spacer()})
                         .padding(10, 0)})
                    .frame(std::nullopt, titleHeight)
                    .fillWidth();
            return Node::vstack({titleBar, Node::divider(), view_.body(context)},
                                ui::HorizontalAlignment::centre, 0)
                .background(Node::rectangle().fill(Paint::named("windowBackgroundColor")));
        });
    host_->view()->setFrame({0, 0, width, height});
    host_->view()->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    auto root = std::make_shared<RootView>(ui::ViewRect{0, 0, width, height}, view_);
    root->addSubview(host_->view());
    content_ = std::make_shared<ui::ViewWindowContent>(root);
    // Keys no view took (none: the root takes the form's) and the moment the window
    // becomes key again, which refreshes the lists.
    content_->setEventWatcher([weak](const platform::InputEvent&) {
        auto self = weak.lock();
        if (!self || !self->window_) return;
        const bool key = self->window_->isKey();
        // The watcher runs on input events, so the comparison with the last value limits the
        // refresh to the step from not key to key.
        if (key && !self->wasKey_) self->windowDidBecomeKey();
        self->wasKey_ = key;
    });
    window_->setContent(content_);
    panel_->attach();
    // The full window size, title bar included, because the bar is part of the host's tree.
    host_->setSize(width, height);
}

}  // namespace orvane
