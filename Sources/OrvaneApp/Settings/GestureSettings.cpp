/*
 * Builds the page from up to three parts, of which only the gesture rows are always there; the
 * demo and the takeover card each depend on a page service. Control of the takeover runs in a
 * circle: the switch, or the dialog it raises, marks the shared status busy and asks for a pass,
 * the status notifies the watch, and the watch has the page built again from the new status. The
 * wish to confirm is the page's own state, kept apart from that status.
 */
#include "Settings/GestureSettings.h"

#include <memory>

#include "Settings/GestureSettingsText.h"
#include "Settings/KeyCap.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/GesturesShowcase.h"
#include "Showcase/ShowcaseNode.h"

namespace orvane {

using ui::Node;

namespace {

/// The takeover's status as an observable object of the page: changed whenever a pass is
/// asked for or publishes its outcome, from here or elsewhere. Made when the page appears
/// and gone with it.
class StatusWatch final : public ui::ObservableObject {
  public:
    // The callback holds this object's address, so the watch lives behind a unique_ptr, where it
    // never moves, and owns the subscription itself.
    explicit StatusWatch(SystemGestureSettings::Status& status)
        : subscription_(status.observe([this] { notifyChanged(); })) {}

  private:
    platform::Subscription subscription_;
};

Node takeoverCard(ui::BuildContext& context, SystemGestureSettings& gestures) {
    SystemGestureSettings::Status& status = gestures.status();
    // Made in the slot, not set as new state: the first build already reads the status.
    const auto slot = context.state<std::shared_ptr<std::unique_ptr<StatusWatch>>>(
        "settings.gestures.watch", std::make_shared<std::unique_ptr<StatusWatch>>());
    std::unique_ptr<StatusWatch>& watch = *slot.get();
    // Later builds find the watch in the slot and keep it, so one subscription serves the page
    // instead of a new one for each build. It has to exist before the next line observes it.
    if (!watch) watch = std::make_unique<StatusWatch>(status);
    context.observe(*watch);
    const auto confirm = context.state<bool>("settings.gestures.confirm", false);

    // The flag is seen from the system's side: true gives the swipes back, false takes them for
    // this program. It is therefore the opposite of the switch's position.
    SystemGestureSettings* takeover = &gestures;
    // Busy first: the switch greys out before the pass is even queued.
    auto start = [takeover](bool give) {
        takeover->status().setBusy(true);
        takeover->giveFourFingerSwipesToSystem(give);
    };
    // The switch shows the status and not the last click. Turning it on only sets `confirm`, which
    // raises the dialog; Cancel starts nothing, so the status stays off, and Allow runs
    // start(false). Turning it off runs start(true) at once. While a pass is busy the switch takes
    // no clicks.
    Node control =
        Node::toggle(status.enabled(),
                     [confirm, start](bool on) {
                         // Taking over asks first; giving back does not.
                         if (on)
                             confirm.set(true);
                         else
                             start(true);
                     })
            .identifier(GestureSettingsText::switchIdentifier)
            .disabled(status.busy())
            .confirmationDialog(
                GestureSettingsText::confirmTitle, confirm.get(),
                {{GestureSettingsText::cancel, {}, true, GestureSettings::cancelIdentifier},
                 {GestureSettingsText::allow, [start] { start(false); }, false,
                  GestureSettings::allowIdentifier}},
                [confirm] { confirm.set(false); }, GestureSettingsText::confirmMessage);
    // One text serves as the visible caption and the accessibility value, so an error from the
    // last pass reaches both.
    const std::string caption = GestureSettingsText::caption(status.error());
    return Node(SettingsCard{caption, SettingsRow{GestureSettingsText::switchTitle, std::nullopt,
                                                  false, std::move(control)}})
        .identifier(GestureSettings::takeoverIdentifier)
        .accessibilityValue(caption);
}

}  // namespace

Node GestureSettings::body(ui::BuildContext& context) const {
    context.observe(model);
    const SettingsPageServices& services = model.pageServices;
    std::vector<Node> items;
    if (auto showcases = services.showcases())
        items.push_back(showcase::showcaseNode(
                            context, showcaseIdentifier,
                            {showcase::GesturesScene::duration, showcase::GesturesScene::still},
                            [](showcase::ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
                                showcase::GesturesShowcase{}.draw(d, bounds, t);
                            },
                            *showcases, "")
                            .frame(std::nullopt, 220)
                            .identifier(showcaseIdentifier));
    if (services.gestures) items.push_back(takeoverCard(context, *services.gestures));

    std::vector<Node> rows;
    const auto& gestures = GestureSettingsText::rows();
    // Row i takes its identifier from `rowIdentifiers[i]`, so both lists must keep the same length
    // and order. With four rows the third argument is true for 0 to 2 and false for 3, which
    // leaves the last without a rule.
    for (std::size_t i = 0; i < gestures.size(); ++i)
        rows.push_back(Node(SettingsRow{gestures[i].title, std::string(gestures[i].detail),
                                        i + 1 < gestures.size(),
                                        Node(KeyCap{gestures[i].keyCap})
                                            .identifier(std::string(rowIdentifiers[i]) + ".key")})
                           .identifier(rowIdentifiers[i]));
    items.push_back(SettingsCard{
        std::nullopt, Node::vstack(std::move(rows), ui::HorizontalAlignment::leading, 0)});
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

}  // namespace orvane
