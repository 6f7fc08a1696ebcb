/*
 * Lists the installed apps once, then lets an omnibox search that list inside a card whose top
 * edge stays put. The omnibox drives everything through callbacks: one ranks a query against the
 * stored index and boosts, one resizes the card, and the others report a cancel or a choice. Those
 * callbacks reach the palette through a shared cell holding its raw pointer, which the destructor
 * sets to null.
 */
#include "Palette/EmbeddedPalette.h"

#include "Diagnostics/InputTrace.h"
#include "Palette/PaletteActions.h"
#include "Palette/PaletteCard.h"
#include "Palette/PaletteCatalog.h"
#include "Palette/PaletteRanking.h"

namespace orvane {

// Each of theme_, context_ and environment_ is built from the one before it, so their declaration
// order in the class matters: members initialise in that order, whatever the order written here.
EmbeddedPalette::EmbeddedPalette(Content, PaletteDaemon& daemon,
                                 const PaletteEnvironment& environment,
                                 const std::string& placeholder, const OmniboxStyle& style)
    : View({0, 0, width, style.fieldHeight}),
      daemon_(daemon),
      theme_(environment.omnibox.theme),
      context_{environment.omnibox.text,      theme_,
               environment.omnibox.symbols,   environment.omnibox.icons,
               environment.omnibox.workspace, environment.omnibox.scrollTrace,
               environment.omnibox.pasteboard},
      environment_{environment.runtime,   environment.windows,  environment.displays,
                   environment.workspace, environment.animator, context_,
                   environment.usage},
      background_(std::make_shared<ui::View>()),
      omnibox_(std::make_shared<OmniboxView>(style, context_)),
      self_(std::make_shared<EmbeddedPalette*>(this)) {
    // Set before build, which resolves the card's background colour.
    theme_.setAppearance(ui::Appearance::dark);
    boosts_ = PaletteCatalog::appBoosts(environment_.usage.boosts(), "here:");
    index_ = PaletteIndex(PaletteCatalog::openHereItems(
        daemon_.installedApps(), PaletteCard::runningNames(environment_.workspace)));
    build(placeholder);
}

// A callback that has already locked the cell would not notice the weak pointer expiring, so the
// null is what tells it the palette is gone.
EmbeddedPalette::~EmbeddedPalette() {
    *self_ = nullptr;
}

void EmbeddedPalette::build(const std::string& placeholder) {
    // The shadow belongs to this outer layer because the background masks to its bounds, which
    // would clip a shadow of its own.
    updateLayer([](ui::Layer& layer) {
        layer.shadow = ui::Shadow{ui::Color::black(), 0.4, 20, 0, -8};
    });
    background_->setFrame({0, 0, frame().width, frame().height});
    PaletteCard::styleBackground(*background_, environment_.omnibox);
    addSubview(background_);

    omnibox_->setFrameSize(frame().width, frame().height);
    omnibox_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    omnibox_->field().setPlaceholder(placeholder);
    omnibox_->maxListHeight = maxListHeight;
    std::weak_ptr<EmbeddedPalette*> weak = self_;
    // The omnibox is shared and may outlive the palette; ranking then gives an empty list.
    omnibox_->rank = [weak](const std::string& query) {
        auto self = weak.lock();
        if (!self || !*self) return std::vector<PaletteSection>{};
        return PaletteRanking::newTabSections(query, (*self)->index_, (*self)->boosts_);
    };
    omnibox_->onChoose = [weak](const PaletteItem& item) {
        if (auto self = weak.lock(); self && *self) (*self)->choose(item);
    };
    omnibox_->onCancel = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->onCancel();
    };
    omnibox_->onHeightChange = [weak](double height) {
        if (auto self = weak.lock(); self && *self) (*self)->fit(height);
    };
    background_->addSubview(omnibox_);
    // Comes after the callbacks are set, so the first list is ranked through them.
    omnibox_->reload(std::nullopt, false);
    noteBuilt();
}

void EmbeddedPalette::fit(double height) {
    // y grows upward, so the origin moves down as the card grows: with topY 700, a height of 200
    // gives y 500 and a height of 320 gives y 380.
    const ui::ViewRect target{frame().x, topY - height, width, height};
    if (frame() == target) return;
    setFrame(target);
    background_->setFrame({0, 0, width, height});
    omnibox_->setFrameSize(width, height);
}

void EmbeddedPalette::choose(const PaletteItem& item) {
    InputTrace::shared().log([&] { return "embedded palette choose " + item.id; });
    // boosts_ was read at construction, so recording the choice does not reorder this palette's
    // list.
    environment_.usage.record(item.id);
    onChoose();
    // The daemon and the platform outlive the palette: the action runs even if it goes.
    PaletteDaemon* daemon = &daemon_;
    platform::Runtime* runtime = &environment_.runtime;
    platform::DisplayServer* displays = &environment_.displays;
    // The block holds a copy of the action and no pointer to the palette. The empty second
    // argument makes an open-centred pick do nothing here.
    environment_.runtime.mainQueue().async([daemon, runtime, displays, action = item.action] {
        PaletteActions(*daemon, *runtime, *displays).perform(action, [] {});
    });
}

}  // namespace orvane
