/*
 * Lays out a fixed set of pieces once, in the constructor: an icon, a title, a subtitle and a
 * button, stacked in a centred column. Text and image are chosen first, each piece is measured,
 * and only then is the column placed, because its top edge depends on the sum of the heights.
 * Later size changes are left to the autoresizing masks. A click on the button runs restore(),
 * which calls the stored callback if there is one.
 */
#include "TabBars/AwayPlaceholderView.h"

#include <algorithm>
#include <cmath>

#include "Chrome/AwayPlaceholderText.h"

namespace orvane {

AwayPlaceholderView::AwayPlaceholderView(ui::ViewRect frame, OverlayServices& services,
                                         const WindowRecord& window, AwayPlaceholder::Reason reason,
                                         std::function<void()> restoreAction)
    : View(frame), onRestore(std::move(restoreAction)) {
    setAcceptsFirstMouse(true);
    updateLayer([&](ui::Layer& layer) {
        layer.cornerRadius = 12;
        layer.backgroundColor = services.color("windowBackgroundColor", 0.55);
    });
    const AwayPlaceholderText text = AwayPlaceholderText::make(window, reason);

    ui::SharedImage image = services.iconFor(window.pid);
    // The window symbol stands in when the process has no icon.
    if (!image) image = services.symbols.image("macwindow", 48, 400, 72);
    icon_ = std::make_shared<ImageView>(ui::ViewRect{0, 0, 72, 72}, image);
    // Without this an icon smaller than 72 pt would keep its own size, since ImageView caps its
    // scale at 1.
    icon_->setScalesUp(true);
    icon_->setAlpha(0.85);

    const ui::Font titleFont{"DejaVu Sans", 17, 600};
    const ui::Font subtitleFont{"DejaVu Sans", 12, 400};
    const double width = frame.width;
    title_ = std::make_shared<TextLabel>(ui::ViewRect{}, *services.text);
    title_->setText(text.title);
    title_->setFont(titleFont);
    title_->setTextColor(services.color("labelColor"));
    title_->setAlignment(TextLabel::Alignment::centre);
    const ui::TextSize titleSize = title_->naturalSize();

    subtitle_ = std::make_shared<TextLabel>(ui::ViewRect{}, *services.text);
    subtitle_->setText(text.subtitle);
    subtitle_->setFont(subtitleFont);
    subtitle_->setTextColor(services.color("secondaryLabelColor"));
    subtitle_->setAlignment(TextLabel::Alignment::centre);
    subtitle_->setTruncation(TextLabel::Truncation::middle);
    const ui::TextSize subtitleNatural = subtitle_->naturalSize();
    // Leaves 24 pt free on each side, with middle truncation for what is cut. In a 300 pt frame a
    // 400 pt subtitle gets 252. The outer max keeps a frame narrower than 48 pt from giving a
    // negative width.
    const double subtitleWidth = std::max(std::min(subtitleNatural.width, width - 48), 0.0);

    const ui::TextSize buttonSize = FirstClickButton::fittingSize(services, text.button);
    // The action holds a plain this, so the button must not be clicked after this view is gone. It
    // reads onRestore at the click, so a callback assigned later takes effect.
    button_ =
        std::make_shared<FirstClickButton>(ui::ViewRect{0, 0, buttonSize.width, buttonSize.height},
                                           services, text.button, [this] { restore(); });

    // A centred column: icon, title, subtitle, then the button 18 pt below the subtitle.
    const double total =
        72 + 10 + titleSize.height + 10 + subtitleNatural.height + 18 + buttonSize.height;
    // With a frame 400 high, a title of 20, a subtitle of 15 and a button of 28, total is 173 and
    // top is 287. The icon then spans y 215 to 287 and the title 185 to 205.
    double top = std::round((frame.height + total) * 0.5);  // y up: the column's top edge
    auto place = [&](ui::View& v, double w, double h, double gapAfter) {
        v.setFrame({std::round((width - w) * 0.5), top - h, w, h});
        top -= h + gapAfter;
    };
    place(*icon_, 72, 72, 10);
    place(*title_, titleSize.width, titleSize.height, 10);
    place(*subtitle_, subtitleWidth, subtitleNatural.height, 18);
    place(*button_, buttonSize.width, buttonSize.height, 0);
    for (ui::View* v : std::initializer_list<ui::View*>{icon_.get(), title_.get(), subtitle_.get(),
                                                        button_.get()})
        v->setAutoresizingMask(ui::Autoresizing::minXMargin | ui::Autoresizing::maxXMargin |
                               ui::Autoresizing::minYMargin | ui::Autoresizing::maxYMargin);
    addSubview(icon_);
    addSubview(title_);
    addSubview(subtitle_);
    addSubview(button_);
}

}  // namespace orvane
