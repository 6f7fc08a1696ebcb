/*
 * Shows and hides panels, either at once or by fading their alpha. The set fadingOut_ ties the two
 * directions together: dismiss enters a panel, present removes it, and the end of a fade-out hides
 * the panel only if it is still entered. A panel can therefore be presented again halfway through
 * its fade without vanishing afterwards.
 */
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

namespace {

constexpr double fadeDuration = 0.18;

std::string alphaKey(const TabBarOverlayManager::Panel& panel) {
    return "alpha:" + std::to_string(panel->number());
}

}  // namespace

void TabBarOverlayManager::present(const Panel& panel, bool fading) {
    fadingOut_.erase(panel);
    auto& animator = services_.animator;
    // A visible panel at full alpha has nothing to fade, so it takes the immediate path too.
    if (!fading || (panel->isVisible() && panel->alpha() >= 1)) {
        animator.cancel(alphaKey(panel));
        panel->setAlpha(1);
        panel->orderFront();
        return;
    }
    // Only a hidden panel starts from 0; one caught while fading out rises from its present alpha
    // without a jump.
    if (!panel->isVisible()) panel->setAlpha(0);
    panel->orderFront();
    animator.animateAlpha(panel, 1, fadeDuration, ui::TimingCurve::easeInEaseOut());
}

void TabBarOverlayManager::dismiss(const Panel& panel, bool fading) {
    if (!fading || !panel->isVisible()) {
        services_.animator.cancel(alphaKey(panel));
        panel->orderOut();
        return;
    }
    fadingOut_.insert(panel);
    std::weak_ptr<TabBarOverlayManager> weakSelf = weak_from_this();
    std::weak_ptr<platform::Window> weakPanel = panel;
    services_.animator.animateAlpha(panel, 0, fadeDuration, ui::TimingCurve::easeInEaseOut(),
                                    [weakSelf, weakPanel](bool finished) {
                                        auto self = weakSelf.lock();
                                        auto faded = weakPanel.lock();
                                        if (!finished || !self || !faded) return;
                                        // Presented again meanwhile: it left the set and stays on
                                        // screen.
                                        if (!self->fadingOut_.erase(faded)) return;
                                        faded->orderOut();
                                        // Reset once hidden, so the panel does not keep the alpha
                                        // of 0 the fade left.
                                        faded->setAlpha(1);
                                    });
}

}  // namespace orvane
