/*
 * Applies a host's description to an omnibox: once when the view is made, then again on each
 * update. The coordinator carries the last applied revision between those calls, so the callbacks
 * are refreshed each time but the list reloads only when the revision changes.
 */
#include "Palette/OmniboxField.h"

namespace orvane {

void OmniboxField::configure(OmniboxView& view, platform::Runtime& runtime) const {
    view.field().setPlaceholder(placeholder);
    view.maxListHeight = maxListHeight;
    view.rank = rank;
    view.onChoose = onChoose;
    view.onCancel = onCancel;
    // Copies the height binding, since this description may be gone when the control calls back.
    view.onHeightChange = [&runtime, height = height, setHeight = setHeight](double wanted) {
        runtime.mainQueue().async([height, setHeight, wanted] {
            // Compared when the block runs, so a second queued request for the same height writes
            // nothing.
            if (height && setHeight && height() != wanted) setHeight(wanted);
        });
    };
}

std::shared_ptr<OmniboxView> OmniboxField::makeView(Coordinator& coordinator,
                                                    const OmniboxContext& context,
                                                    platform::Runtime& runtime) const {
    auto view = std::make_shared<OmniboxView>(style, context);
    configure(*view, runtime);
    view->reload(std::nullopt, false);
    // Recorded now so that a first update with the same revision does not reload.
    coordinator.revision = revision;
    runtime.mainQueue().async([weak = std::weak_ptr<OmniboxView>(view)] {
        if (auto shown = weak.lock()) shown->focus();
    });
    return view;
}

void OmniboxField::updateView(OmniboxView& view, Coordinator& coordinator,
                              platform::Runtime& runtime) const {
    configure(view, runtime);
    if (coordinator.revision == revision) return;
    coordinator.revision = revision;
    view.reload(std::string(), false);
}

}  // namespace orvane
