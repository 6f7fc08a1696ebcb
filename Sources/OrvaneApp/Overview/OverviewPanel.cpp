/*
 * Owns one window and turns its keyboard and pointer input into callbacks. `setRoot` wraps a view
 * tree as the window's content and connects it to `key` and `watch`. Plain keys become navigation
 * or dismissal, and keys with a modifier are offered to `onShortcut`. Pointer input and the loss
 * of key status both end in `dropKeyboardSelection`. One picture is passed from each content to
 * the next through `picture_`.
 */
#include "Overview/OverviewPanel.h"

#include "KeyStatusNotice.h"
#include "Overview/OverviewTileView.h"

namespace orvane {

OverviewPanel::OverviewPanel(platform::WindowHost& host, Scheduler& main,
                             std::function<void()> dismiss)
    : onDismiss(std::move(dismiss)),
      main_(main),
      window_(host.makeWindow({0, 0, 0, 0}, platform::WindowLevel::popUpMenu)) {
    window_->setCollectionBehavior(collection);
    window_->setHasShadow(false);
    // The panel outlives no window of its own: its handler goes with it.
    if (auto* notice = dynamic_cast<platform::KeyStatusNotice*>(window_.get()))
        notice->setResignKeyHandler([this] { dropKeyboardSelection(); });
}

OverviewPanel::~OverviewPanel() {
    // The handler captures `this`, and others may still share the window. It is cleared before
    // `close`, so that a loss of key status can no longer reach a panel being destroyed.
    if (auto* notice = dynamic_cast<platform::KeyStatusNotice*>(window_.get()))
        notice->setResignKeyHandler({});
    window_->close();
}

void OverviewPanel::setRoot(std::shared_ptr<ui::View> root) {
    // The next content draws into the last one's picture: a fresh display-sized picture
    // at every opening costs more than drawing it.
    if (content_) picture_ = content_->takePicture();
    // A click or a key of the old tree may be what replaces it.
    if (content_) main_.async([old = std::move(content_)] {});
    // Without a root the picture taken above stays in `picture_`, until the next content takes it
    // or `releasePicture` drops it.
    if (!root) {
        window_->setContent(nullptr);
        return;
    }
    auto content = std::make_shared<ui::ViewWindowContent>(std::move(root));
    content->reusePicture(std::move(picture_));
    // A moved-from bitmap has no promised value; an empty one makes sure the panel holds no second
    // picture.
    picture_ = ui::Bitmap();
    content->setWindow(window_);
    content->setKeyHook([this](const ui::KeyEvent& event) { return key(event); });
    content->setEventWatcher([this](const platform::InputEvent& event) { watch(event); });
    window_->setContent(content);
    content_ = std::move(content);
}

OverviewTileView* OverviewPanel::focusedTile() const {
    return content_ ? dynamic_cast<OverviewTileView*>(content_->firstResponder()) : nullptr;
}

void OverviewPanel::dropKeyboardSelection() {
    OverviewTileView* tile = focusedTile();
    if (!tile || !tile->keyboardFocused) return;
    // Only the mark goes. The tile stays first responder, so `focusedTile` still returns it.
    tile->keyboardFocused = false;
    tile->updateBorder();
}

void OverviewPanel::releasePicture() {
    picture_ = ui::Bitmap();
}

bool OverviewPanel::makeFirstResponder(ui::View* view) {
    return content_ && content_->makeFirstResponder(view);
}

bool OverviewPanel::key(const ui::KeyEvent& event) {
    if (!event.down) return false;
    // A modified key never reaches the table below: Shift with an arrow does not navigate, and
    // returns false unless `onShortcut` takes it.
    if ((event.modifiers & passingModifiers) != 0) return onShortcut && onShortcut(event);
    using Direction = OverviewNavigation::Direction;
    auto navigate = [this](std::optional<Direction> direction) {
        if (onNavigate) onNavigate(direction);
        // The key counts as handled even when no `onNavigate` is set.
        return true;
    };
    switch (event.keyCode) {
        case ui::KeyCode::returnKey:
        case ui::KeyCode::keypadEnter:
            return navigate(std::nullopt);
        case ui::KeyCode::space:
        case ui::KeyCode::escape:
            if (onDismiss) onDismiss();
            return true;
        case ui::KeyCode::left:
            return navigate(Direction::left);
        case ui::KeyCode::right:
            return navigate(Direction::right);
        case ui::KeyCode::down:
            return navigate(Direction::down);
        case ui::KeyCode::up:
            return navigate(Direction::up);
        default:
            return false;
    }
}

void OverviewPanel::watch(const platform::InputEvent& event) {
    using T = platform::InputEvent::Type;
    if (event.type == T::mouseMoved || event.type == T::leftMouseDown ||
        event.type == T::rightMouseDown)
        dropKeyboardSelection();
}

}  // namespace orvane
