/*
 * Makes the views that nodes host subviews of the host's own view, each at its element's frame,
 * and then detaches those no node names any longer.
 */
#include <algorithm>

#include "Declarative/DeclarativeHost.h"

namespace orvane::ui {

void DeclarativeHost::placeHostedViews() {
    const std::shared_ptr<View> host = view();
    std::vector<std::shared_ptr<View>> now;
    root_->forEach([&](Element& element) {
        const std::shared_ptr<View>& hosted = element.node.attributes().hosted;
        if (!hosted) return;
        if (hosted->superview() != host.get()) host->addSubview(hosted);
        if (hosted->frame() != element.frame) hosted->setFrame(element.frame);
        now.push_back(hosted);
    });
    // A view that has meanwhile moved to another parent is left there.
    for (const auto& old : hosted_)
        if (std::find(now.begin(), now.end(), old) == now.end() && old->superview() == host.get())
            old->removeFromSuperview();
    hosted_ = std::move(now);
}

}  // namespace orvane::ui
