/*
 * Builds one panel on the first `show` and reuses it: each `show` sets text and icon, lays out the
 * pill, starts a fade-in and books a timeout on the main queue. It also raises `generation_`; the
 * timeout and the end of a fade-out act only while the number they captured is current, so work
 * left from an older showing can't take down a newer one. Both also check `alive_`, which the
 * destructor clears, before they touch the object.
 */
#include "OpeningIndicator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "IconRaster.h"
#include "Images.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {
constexpr double pillHeight = 52;
constexpr double iconSide = 28;
}  // namespace

OpeningIndicator::OpeningIndicator(OverlayContext context, IconSource icons, double iconScale)
    : context_(context), icons_(std::move(icons)), iconScale_(iconScale) {
    if (!icons_)
        icons_ = [](const std::string& path) {
            return ui::Images::standInIcon(std::filesystem::path(path).stem().string(), iconSide);
        };
}

OpeningIndicator::~OpeningIndicator() {
    *alive_ = false;
    if (panel_) panel_->close();
}

std::string OpeningIndicator::labelText(const std::string& appName) {
    return "Opening " + appName + "\u2026";
}

std::optional<OpeningIndicator::PillLayout> OpeningIndicator::layoutPill(double width,
                                                                         double height,
                                                                         double textWidth) {
    // For a 400 × 200 panel and text 120.3 wide, the pill is 121 + 108 = 229 wide at (86, 74), the
    // label gets 129 and the spinner starts at 195. Long names are capped at the panel's width
    // less 32.
    const double pill = std::min(std::ceil(textWidth) + 108, width - 32);
    if (!(pill > 0)) return std::nullopt;
    PillLayout layout;
    layout.pill = {std::round((width - pill) * 0.5), std::round((height - pillHeight) * 0.5), pill,
                   pillHeight};
    layout.icon = {16, 12, iconSide, iconSide};
    // The label is 8 points wider than the rounded-up text unless the pill was capped; a pill
    // under 100 wide gets a zero-width label instead of a negative one.
    layout.label = {54, 16, std::max(pill - 100, 0.0), 20};
    layout.spinner = {pill - 34, 18, 16, 16};
    return layout;
}

void OpeningIndicator::makePanel() {
    panel_ = context_.windows.makeWindow({}, platform::WindowLevel::floating + 1);
    panel_->setHasShadow(false);
    // The dimmed area lets the mouse through to whatever lies below it.
    panel_->setIgnoresMouse(true);
    panel_->setCollectionBehavior(
        platform::WindowCollection::canJoinAllSpaces | platform::WindowCollection::transient |
        platform::WindowCollection::ignoresCycle | platform::WindowCollection::fullScreenAuxiliary);

    content_ = std::make_shared<ui::View>();
    content_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    content_->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 18;
        layer.backgroundColor = ui::Color::black(0.22);
    });
    pill_ = std::make_shared<ui::View>();
    pill_->updateLayer([](ui::Layer& layer) {
        layer.backgroundColor = ui::Color{0.12, 0.12, 0.13, 0.78};
        layer.backgroundBlurRadius = 20;
        layer.cornerRadius = 14;
        layer.masksToBounds = true;
        layer.borderWidth = 0.5;
        layer.borderColor = ui::Color::white(0.16);
    });
    content_->addSubview(pill_);
    icon_ = std::make_shared<ui::View>();
    icon_->updateLayer(
        [](ui::Layer& layer) { layer.contentsGravity = ui::ContentsGravity::resizeAspect; });
    pill_->addSubview(icon_);
    label_ = std::make_shared<TextLabel>(ui::ViewRect{}, context_.text);
    label_->setFont(ui::Font{"DejaVu Sans", 15, 500});
    label_->setTextColor(context_.labelColor());
    pill_->addSubview(label_);
    spinner_ = std::make_shared<ui::SpinnerView>(
        context_.animator,
        ui::SpinnerView::Style{context_.labelColor().withAlpha(0.7), 2, 1.5, 0.9});
    pill_->addSubview(spinner_);
    panel_->setContent(std::make_shared<ui::ViewWindowContent>(content_));
    content_->noteBuilt();
}

void OpeningIndicator::show(const Rect& rect, const std::string& appName,
                            const std::optional<std::string>& iconPath) {
    const std::uint64_t generation = ++generation_;
    if (!panel_) makePanel();
    label_->setText(labelText(appName));

    ui::SharedImage image;
    if (iconPath) {
        image = icons_(*iconPath);
        if (image) {
            // The icon is rendered once here at the display density. If that yields no bitmap, the
            // source's own image is used as it is.
            if (auto bitmap = IconRaster::rasterize(*image, iconSide, iconScale_))
                image = std::make_shared<ui::Image>(iconSide, iconSide, bitmap);
        }
    }
    // A null image is assigned as well, so the icon of an earlier showing doesn't remain beside a
    // new name.
    icon_->updateLayer([&](ui::Layer& layer) { layer.contents = image; });

    platform::ScreenRect frame = context_.toScreen(rect);
    // Negative sizes become 0. `layoutPill` then finds no room, since 0 - 32 is below zero, and
    // the pill is hidden.
    frame.width = std::max(frame.width, 0.0);
    frame.height = std::max(frame.height, 0.0);
    // A fade from an earlier `dismiss` may still be running on this reused panel and would work
    // against the fade-in below.
    context_.animator.cancel("alpha:" + std::to_string(panel_->number()));
    panel_->setFrame(frame);
    content_->setFrame({0, 0, frame.width, frame.height});

    if (auto layout = layoutPill(frame.width, frame.height, label_->naturalSize().width)) {
        pill_->setHidden(false);
        pill_->setFrame(layout->pill);
        icon_->setFrame(layout->icon);
        label_->setFrame(layout->label);
        spinner_->setFrame(layout->spinner);
    } else {
        pill_->setHidden(true);
    }
    spinner_->startSpinning();

    panel_->setAlpha(0);
    panel_->orderFront();
    context_.animator.animateAlpha(panel_, 1, fadeIn, ui::TimingCurve::defaultCurve());

    std::weak_ptr<bool> alive = alive_;
    // With shows at 0 s and 5 s, the first timer fires at 13 s, sees a newer generation and does
    // nothing; the second dismisses at 18 s.
    context_.runtime.mainQueue().asyncAfter(delayFromSeconds(timeout), [this, alive, generation] {
        auto a = alive.lock();
        if (a && *a && generation_ == generation) dismiss();
    });
}

void OpeningIndicator::dismiss() {
    if (!panel_ || !panel_->isVisible()) return;
    // The current number is captured without being raised: only a `show` during the fade makes the
    // completion below stand down.
    const std::uint64_t generation = generation_;
    std::weak_ptr<bool> alive = alive_;
    context_.animator.animateAlpha(panel_, 0, fadeOut, ui::TimingCurve::defaultCurve(),
                                   [this, alive, generation](bool) {
                                       auto a = alive.lock();
                                       if (!a || !*a || generation_ != generation) return;
                                       panel_->orderOut();
                                       // The spinner stops only after the panel is off the screen,
                                       // so it keeps turning through the fade.
                                       spinner_->stopSpinning();
                                   });
}

}  // namespace orvane
