/*
 * Builds the page around one number, the model's centring size. A build reads it once and gives it
 * to the showcase, the slider and the percentage, so the three agree. Moving the slider sends the
 * value, rounded by storedSize, back to the model; the page observes the model, and the next build
 * shows the stored size.
 */
#include "Settings/CenterStageSettingsView.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "Settings/KeyCap.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/CentreStageShowcase.h"
#include "Showcase/ShowcaseNode.h"

namespace orvane {

using ui::Node;

namespace {

constexpr const char* sizeCaption =
    "Every centring starts at this size. Drag a centred container's edges or corners to resize "
    "it: it stays centred, and starts at this size again next time.";
constexpr const char* gesture = "4-finger double-tap";

}  // namespace

double CenterStageSettingsView::storedSize(double value) {
    // std::round takes halves away from zero.
    return std::round(value * 100) / 100;
}

std::string CenterStageSettingsView::percentage(double size) {
    // Rounding matters even for sizes that already have two decimals: 0.57 * 100 comes out just
    // under 57 in binary floating point, and cutting it off would show "56%".
    const double percent = std::round(size * 100);
    // Converting a NaN or an infinity to an integer is undefined, so those show as "0%".
    return std::to_string(std::isfinite(percent) ? static_cast<long long>(percent) : 0) + "%";
}

Node CenterStageSettingsView::body(ui::BuildContext& context) const {
    context.observe(model);
    const double size = model.centerSize();
    std::vector<Node> items;
    // The string passed last spells the exact bits of the size, so it differs for any two sizes
    // that differ at all; std::to_string on the double itself would keep only six decimals.
    if (auto services = model.pageServices.showcases())
        items.push_back(
            showcase::showcaseNode(
                context, "settings.centerStage.showcase",
                {showcase::CentreStageScene::duration, showcase::CentreStageScene::still},
                [size](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                    showcase::CentreStageShowcase{size}.draw(d, bounds, t);
                },
                *services, std::to_string(std::bit_cast<std::uint64_t>(size)))
                .frame(std::nullopt, 220)
                .identifier("settings.centerStage.showcase"));

    SettingsModel* target = &model;
    ui::TextFont digits = ui::TextFont::styled(ui::TextStyle::body);
    // Digits of equal width keep the number from shifting sideways while the slider is dragged.
    digits.monospacedDigits = true;
    Node control = Node::hstack(
        {Node::slider(size, lowest, highest,
                      [target](double value) { target->setCenterSize(storedSize(value)); })
             .identifier(sliderIdentifier)
             .frame(220, std::nullopt),
         Node::text(percentage(size), digits)
             .foreground(ui::Paint::secondary())
             .frame(44, std::nullopt, {ui::HorizontalAlignment::trailing})
             .identifier(percentageIdentifier)},
        ui::VerticalAlignment::centre, 10);
    items.push_back(SettingsCard{
        sizeCaption, SettingsRow{"Default size", std::nullopt, false, std::move(control)}});
    // Both rows show the same key cap, since one gesture does both jobs.
    items.push_back(SettingsCard{
        std::nullopt,
        Node::vstack({Node(SettingsRow{"Centre a container", "Double-tap it with four fingers.",
                                       true, KeyCap{gesture}})
                          .identifier("settings.centerStage.gesture.centre"),
                      Node(SettingsRow{"Put it back",
                                       "The same gesture again, a click outside it, or working in "
                                       "another container.",
                                       false, KeyCap{gesture}})
                          .identifier("settings.centerStage.gesture.putBack")},
                     ui::HorizontalAlignment::leading, 0)});
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

}  // namespace orvane
