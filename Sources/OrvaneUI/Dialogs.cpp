/*
 * Shows one modal alert at a time and blocks its caller in a nested loop until a response is
 * recorded. AlertView lays out and draws the panel and turns clicks into responses; run() adds the
 * text field and accessory as subviews and wires the keys. Clicks and keys all go through
 * Dialogs::answer(), whose response_ ends the loop, while the check box writes straight to the
 * suppressed_ flag shared by both classes. The window pointer doubles as the mark that an alert is
 * open, so it is set before answers can count and cleared last.
 */
#include "Dialogs.h"

#include <algorithm>
#include <cmath>

namespace orvane::ui {

namespace {

/// The alert's drawn part: texts, buttons and the check box, laid out once from the top.
class AlertView final : public View {
  public:
    // Lays everything out once, with y running down from the top margin; a part the alert lacks
    // takes no room. `suppressed` and the other references must outlive the view.
    AlertView(const platform::Alert& alert, TextSystem& text, const Theme& theme,
              std::function<void(int)> answer, bool& suppressed)
        : alert_(alert),
          text_(text),
          theme_(theme),
          answer_(std::move(answer)),
          suppressed_(suppressed) {
        setFlipped(true);
        // run() makes the same substitution for its own list; the two must agree, since a response
        // is a button's index added to alertFirstButtonReturn.
        if (alert_.buttons.empty()) alert_.buttons = {"OK"};
        accessoryView_ =
            alert_.accessory ? dynamic_cast<ViewAccessory*>(alert_.accessory.get()) : nullptr;
        // An accessory of another type, or one without a view, is treated as none from here on.
        if (accessoryView_ && !accessoryView_->view) accessoryView_ = nullptr;
        // An accessory 500 wide gives a panel of 540; one 300 wide leaves it at 420.
        const double width =
            accessoryView_ ? std::max(Dialogs::width, alert_.accessory->width + 2 * Dialogs::margin)
                           : Dialogs::width;
        const double inner = width - 2 * Dialogs::margin;
        double y = Dialogs::margin;
        message_ = {Dialogs::margin, y, inner,
                    text_.measureWrapped(alert_.messageText, bold(), {inner}).height};
        y = message_.maxY() + 8;
        if (!alert_.informativeText.empty()) {
            informative_ = {
                Dialogs::margin, y, inner,
                text_.measureWrapped(alert_.informativeText, regular(), {inner}).height};
            y = informative_.maxY() + 12;
        }
        if (alert_.textField) {
            // Only the room is reserved here; run() reads this position to place the actual field.
            fieldTop_ = y;
            y += Dialogs::fieldHeight + 12;
        }
        if (accessoryView_) {
            accessoryView_->view->setFrame(
                {Dialogs::margin, y, alert_.accessory->width, alert_.accessory->height});
            y += alert_.accessory->height + 12;
        }
        if (alert_.suppressionTitle) {
            checkBox_ = {Dialogs::margin, y, inner, 18};
            y = checkBox_.maxY() + 12;
        }
        // Buttons are placed from the right edge leftwards. In a 420 panel a short first title
        // gets the minimum width of 80 and stands at 320...400, and the next button ends at 310.
        double right = width - Dialogs::margin;
        for (const auto& title : alert_.buttons) {
            const double w = std::max(80.0, std::ceil(text_.measure(title, regular()).width) + 28);
            // Kept in the order of alert_.buttons, because clicks and drawing use one index for
            // both lists.
            buttons_.push_back({right - w, y, w, Dialogs::buttonHeight});
            right -= w + Dialogs::buttonGap;
        }
        setFrame({0, 0, width, y + Dialogs::buttonHeight + Dialogs::margin});
    }

    /// The accessory's view, placed; null without one this toolkit can show.
    std::shared_ptr<View> accessory() const {
        return accessoryView_ ? accessoryView_->view : nullptr;
    }

    std::optional<double> fieldTop() const { return fieldTop_; }
    const std::vector<ViewRect>& buttons() const { return buttons_; }

    bool mouse(const MouseEvent& event) override {
        // Buttons and the check box act on release; other mouse events are taken without effect.
        if (event.kind != MouseEvent::Kind::up) return true;
        const ViewPoint p = event.location;
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].contains(p.x, p.y)) answer_(platform::alertFirstButtonReturn + int(i));
        // The whole row toggles the box, its title included.
        if (alert_.suppressionTitle && checkBox_.contains(p.x, p.y)) {
            suppressed_ = !suppressed_;
            setNeedsDisplay();
        }
        return true;
    }

    void draw(Canvas& canvas) override {
        const Color background = theme_.color("windowBackgroundColor").value_or(Color::white());
        const Color label = theme_.color("labelColor").value_or(Color::black());
        const Color control = theme_.color("controlBackgroundColor").value_or(Color::white());
        const Color separator = theme_.color("separatorColor").value_or(Color::black(0.1));
        const Color accent = theme_.accent().value_or(Color::systemBlue());
        const ViewRect all{0, 0, frame().width, frame().height};
        canvas.fillRoundedRect(all, 10, background);
        canvas.strokeRoundedRect(all, 10, 1, separator);
        text_.drawWrapped(canvas, alert_.messageText, bold(), label, message_, {message_.width});
        if (!alert_.informativeText.empty())
            text_.drawWrapped(canvas, alert_.informativeText, regular(), label, informative_,
                              {informative_.width});
        if (alert_.suppressionTitle) {
            // A 14-high box in the 18-high row is centred by the offset of 2.
            const ViewRect box{checkBox_.x, checkBox_.y + 2, 14, 14};
            canvas.fillRoundedRect(box, 3, suppressed_ ? accent : control);
            canvas.strokeRoundedRect(box, 3, 1, separator);
            if (suppressed_)
                text_.draw(canvas, "\u2713", regular(), Color::white(), {box.x + 2, box.y, 12, 14});
            // The title starts 14 + 6 = 20 into the row, hence the width less 20.
            text_.draw(canvas, *alert_.suppressionTitle, regular(), label,
                       {box.maxX() + 6, checkBox_.y, checkBox_.width - 20, checkBox_.height});
        }
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const ViewRect& b = buttons_[i];
            const bool isDefault = i == 0;
            canvas.fillRoundedRect(b, 6, isDefault ? accent : control);
            canvas.strokeRoundedRect(b, 6, 1, separator);
            const std::string& title = alert_.buttons[i];
            const double w = text_.measure(title, regular()).width;
            text_.draw(canvas, title, regular(), isDefault ? Color::white() : label,
                       {b.x + (b.width - w) / 2, b.y, w + 1, b.height});
        }
    }

  private:
    static Font bold() { return Font{"DejaVu Sans", 13, 700}; }
    static Font regular() { return Font{"DejaVu Sans", 11, 400}; }

    platform::Alert alert_;
    TextSystem& text_;
    const Theme& theme_;
    std::function<void(int)> answer_;
    // Refers to the flag in Dialogs, which run() reads after the loop ends.
    bool& suppressed_;
    // Borrowed from the accessory that alert_ holds.
    ViewAccessory* accessoryView_ = nullptr;
    ViewRect message_, informative_, checkBox_;
    std::optional<double> fieldTop_;
    std::vector<ViewRect> buttons_;
};

}  // namespace

Dialogs::Dialogs(platform::WindowHost& windows, platform::Runtime& runtime, TextSystem& text,
                 const Theme& theme, std::function<platform::ScreenRect()> mainDisplay)
    : windows_(windows),
      runtime_(runtime),
      text_(text),
      theme_(theme),
      mainDisplay_(std::move(mainDisplay)) {}

// The first response wins: later ones, and those given while no panel is open, are dropped.
void Dialogs::answer(int response) {
    if (window_ && !response_) response_ = response;
}

platform::AlertAnswer Dialogs::run(const platform::Alert& alert) {
    // One alert at a time: one asked for while another is open is answered as refused at
    // once (its first button could be the destructive one).
    if (window_) return {platform::alertFirstButtonReturn + 1, {}, false};
    // Leftovers of the previous alert must go before the loop starts, or it would find itself
    // answered already.
    response_.reset();
    suppressed_ = false;
    const std::vector<std::string> buttons =
        alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    // Stays empty unless a button is titled exactly "Cancel"; for "Delete", "Cancel" it is
    // alertFirstButtonReturn + 1. Without it Escape answers nothing.
    std::optional<int> cancel;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == "Cancel") cancel = platform::alertFirstButtonReturn + int(i);

    auto view = std::make_shared<AlertView>(
        alert, text_, theme_, [this](int response) { answer(response); }, suppressed_);
    auto content = std::make_shared<ViewWindowContent>(view);
    if (auto top = view->fieldTop()) {
        field_ =
            std::make_shared<TextField>(ViewRect{margin, *top, fieldWidth, fieldHeight}, text_);
        field_->setText(*alert.textField);
        // Return and Escape typed in the field arrive as these commands, so they are mapped here
        // to the same answers as in the key hook below. Escape counts as handled even when there
        // is no Cancel button.
        field_->setCommandHook([this, cancel](const std::string& selector) {
            if (selector == "insertNewline:") {
                answer(platform::alertFirstButtonReturn);
                return true;
            }
            if (selector == "cancelOperation:") {
                if (cancel) answer(*cancel);
                return true;
            }
            return false;
        });
        view->addSubview(field_);
    }
    if (auto accessory = view->accessory()) view->addSubview(accessory);
    // Reports every key event as handled, including releases and keys that answer nothing.
    content->setKeyHook([this, cancel](const KeyEvent& event) {
        if (!event.down) return true;
        if (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter)
            answer(platform::alertFirstButtonReturn);
        else if (event.keyCode == KeyCode::escape && cancel)
            answer(*cancel);
        return true;
    });
    const ViewRect size = view->frame();
    const platform::ScreenRect display = mainDisplay_();
    // From here answer() accepts responses and a second run() is refused. The size comes from the
    // view's finished layout; on a 1920-wide display at x 0, a 420 panel stands at x 750.
    window_ = windows_.makeWindow(
        {std::round(display.x + (display.width - size.width) / 2),
         std::round(display.y + (display.height - size.height) / 2), size.width, size.height},
        alert.windowLevel.value_or(defaultLevel));
    window_->setHasShadow(true);
    window_->setContent(content);
    window_->orderFront();
    window_->makeKey();
    if (field_) {
        content->makeFirstResponder(field_.get());
        // Selects the preset text whole, so that typing replaces it.
        field_->setSelection({0, field_->length()});
    }
    // The window and field are in place by now, so the callback may inspect them or answer at
    // once.
    if (onShown_) onShown_();
    // Work run by this loop may call run() again; the open window makes that call return
    // immediately.
    runtime_.runNestedLoop([this] { return response_.has_value(); });

    // Built before the teardown because it reads the field's text. Should the loop end without a
    // response, Cancel is reported, or the first button if there is none.
    platform::AlertAnswer result{
        response_.value_or(cancel.value_or(platform::alertFirstButtonReturn)),
        field_ ? field_->text() : std::string(), suppressed_};
    window_->close();
    // Allows the next run(), and makes answer() ignore late calls.
    window_.reset();
    field_.reset();
    return result;
}

}  // namespace orvane::ui
