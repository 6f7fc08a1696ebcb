/*
 * Turns a body function into a tree of elements and connects that tree to one view for layout,
 * drawing and input. A change in observed state schedules one rebuild on the main queue; rebuild()
 * runs the body, replaces the tree, starts transitions, lays out and marks what must be redrawn.
 * Most input and queries go through ensureLayout first, which carries out a waiting rebuild at
 * once. What must outlive a tree, such as scroll offsets, transition progress and hover, is kept
 * by element identity, so an Element pointer must not be held across a rebuild.
 */
#include "Declarative/DeclarativeHost.h"

#include <algorithm>
#include <utility>

#include "Declarative/ElementDamage.h"
#include "TextField.h"
#include "ViewWindowContent.h"

namespace orvane::ui {

namespace {

// Declared ahead of its definition because HostView::takesPress calls it.
template <class Wanted>
Element* hit(Element& element, ViewPoint p, const Wanted& wanted);

}  // namespace

/// The host's place in the view tree: flipped, so its points are the host's (y down). A
/// press on the body's background (no control, tap target or scroll view under it) is not
/// taken: it is the window's, which may move by it.
class DeclarativeHost::HostView final : public View {
  public:
    explicit HostView(DeclarativeHost& host) : host_(host) {
        setFlipped(true);
        setAcceptsFirstResponder(true);
        // The area is far larger than a view is likely to be, so it does not have to follow the
        // view's size.
        trackingAreas().push_back({{0, 0, 1e6, 1e6}, true, {}});
    }
    void draw(Canvas& canvas) override { host_.draw(canvas); }
    bool mouse(const MouseEvent& event) override {
        switch (event.kind) {
            case MouseEvent::Kind::down:
                // The order decides who owns a press: a text field, then a drag, then a text
                // selection, then a clickable element. What the first two take leaves pressed_
                // unset, so their release does not turn into a click.
                if (host_.pressTextField(event)) return true;
                if (event.button == 0 && host_.beginDrag(event.location)) {
                    dragging_ = true;
                    return true;
                }
                if (event.button != 0) return false;
                selecting_ = host_.mouseDown(event.location);
                if (!selecting_ && !takesPress(event.location)) {
                    // The window takes a press on nothing (it may move the window); it still
                    // ends a text field's editing.
                    host_.focusTextField(std::nullopt);
                    return false;
                }
                // Marks the press as taken by this view; the release becomes a click only if this
                // is set.
                pressed_ = event.location;
                return true;
            case MouseEvent::Kind::up:
                if (event.button == 0 && dragging_) {
                    dragging_ = false;
                    host_.endDrag();
                    return true;
                }
                // A release whose press went to a text field or to the window finds pressed_ empty
                // and is passed on.
                if (event.button != 0 || !pressed_) return false;
                pressed_.reset();
                // A drag that selected text is no click.
                if (std::exchange(selecting_, false) && host_.selectedText()) return true;
                return host_.click(event.location);
            case MouseEvent::Kind::moved:
            case MouseEvent::Kind::entered:
                host_.hover(event.location);
                return true;
            case MouseEvent::Kind::exited:
                // Without a point nothing counts as hovered, so the elements left get their
                // handlers called with false and the tool tip is cleared.
                host_.hover(std::nullopt);
                return true;
            case MouseEvent::Kind::dragged:
                if (dragging_) {
                    host_.drag(event.location);
                    return true;
                }
                if (selecting_) {
                    host_.mouseDragged(event.location);
                    return true;
                }
                // No drag or selection is running here, so the pointer may be extending a text
                // field's selection; the call returns false if no field has both the focus and an
                // anchor.
                return host_.dragTextField(event.location);
        }
        return false;
    }
    // Losing the window's keys ends editing as well. Nothing happens if no field had the focus.
    void resignFirstResponder() override { host_.focusTextField(std::nullopt); }
    bool scrollWheel(const MouseEvent& event) override {
        return host_.scroll(event.location, event.deltaY);
    }
    bool key(const KeyEvent& event) override { return host_.key(event); }

  private:
    bool takesPress(ViewPoint p) {
        host_.ensureLayout();
        // A shown popover or dialog takes every press: one outside a popover closes it.
        if (!host_.root_) return false;
        if (!host_.presentations().empty()) return true;
        // This must accept whatever click() acts on. A kind left out here would have its press
        // handed to the window, pressed_ would stay empty and the click would not arrive.
        return hit(*host_.root_, p, [](const Element& element) {
            const auto& kind = element.node.kind();
            const auto& a = element.node.attributes();
            return std::holds_alternative<Node::Button>(kind) ||
                   std::holds_alternative<Node::Toggle>(kind) ||
                   std::holds_alternative<Node::Scroll>(kind) || a.onTap || a.setter || a.popUpMenu;
        });
    }

    DeclarativeHost& host_;
    // Set from a taken press until its release.
    std::optional<ViewPoint> pressed_;
    bool dragging_ = false;
    bool selecting_ = false;
};

namespace {

/// The front-most element under `p` that `wanted` accepts; scroll views clip what they hold.
template <class Wanted>
Element* hit(Element& element, ViewPoint p, const Wanted& wanted) {
    // A point outside an element does not stop the descent, except at a scroll view, so a child
    // that reaches beyond its parent's frame can still be hit.
    const bool inside = element.frame.contains(p.x, p.y);
    if (std::holds_alternative<Node::Scroll>(element.node.kind()) && !inside) return nullptr;
    if (element.node.attributes().disabled) return nullptr;
    auto& children = element.children;
    // A decoration that is not an overlay lies behind the content, so child 0 is tried before
    // child 1. Elsewhere the last child is in front and is tried first.
    if (const auto* decorated = std::get_if<Node::Decorated>(&element.node.kind());
        decorated && !decorated->overlay && children.size() == 2) {
        if (Element* found = hit(*children[0], p, wanted)) return found;
        if (Element* found = hit(*children[1], p, wanted)) return found;
    } else {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (Element* found = hit(**it, p, wanted)) return found;
    }
    // Reached after the children have failed, so the innermost accepted element wins over those
    // around it.
    return inside && wanted(element) ? &element : nullptr;
}

/// Every element under `p` that reports hover, outermost first.
void hovering(Element& element, ViewPoint p, std::set<std::string>& out,
              std::map<std::string, Element*>& byIdentity) {
    // Unlike hit(), this gathers all matches instead of the front-most one, and disabled elements
    // take part too.
    const bool inside = element.frame.contains(p.x, p.y);
    if (std::holds_alternative<Node::Scroll>(element.node.kind()) && !inside) return;
    if (inside && element.node.attributes().onHover) {
        out.insert(element.identity);
        byIdentity[element.identity] = &element;
    }
    for (auto& child : element.children) hovering(*child, p, out, byIdentity);
}

// Searches depth first and skips empty texts, so a label behind an empty one is still found. A
// text field gives its content, not its prompt.
std::string firstText(const Element& element) {
    if (const auto* text = std::get_if<Node::Text>(&element.node.kind())) return text->text;
    if (const auto* field = std::get_if<Node::TextField>(&element.node.kind())) return field->text;
    for (const auto& child : element.children) {
        std::string found = firstText(*child);
        if (!found.empty()) return found;
    }
    return {};
}

// Returns whether the element took the action. A button without an action still counts, so the
// press goes no further.
bool runAction(const Element& element) {
    if (element.node.attributes().disabled) return false;
    if (const auto* button = std::get_if<Node::Button>(&element.node.kind())) {
        if (button->action) button->action();
        return true;
    }
    if (const auto& tap = element.node.attributes().onTap) {
        tap();
        return true;
    }
    return false;
}

}  // namespace

// The first build runs here, after view_ and the layout context exist, because it lays out and
// marks the view. From then on the other methods can rely on root_.
DeclarativeHost::DeclarativeHost(Services services, Body body)
    : services_(services),
      body_(std::move(body)),
      view_(std::make_shared<HostView>(*this)),
      layoutContext_(services.text, services.theme) {
    rebuild();
}

// The flag goes down first: queued blocks and animation callbacks that check it then return
// without touching the host, including callbacks set off by the cancelling below.
DeclarativeHost::~DeclarativeHost() {
    *alive_ = false;
    if (!services_.animator) return;
    // progress_ has an entry for each running transition, so its keys name the animations to
    // cancel.
    std::vector<std::string> running;
    for (const auto& [identity, progress] : progress_) running.push_back(identity);
    for (const auto& identity : running) services_.animator->cancel(animationPrefix() + identity);
}

// The address keeps hosts that share an animator apart. A later host may get the same address,
// which is one more reason why the destructor cancels what still runs.
std::string DeclarativeHost::animationPrefix() const {
    return "declarative:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

std::shared_ptr<View> DeclarativeHost::view() const {
    return view_;
}

void DeclarativeHost::setSize(double width, double height) {
    view_->setFrame({view_->frame().x, view_->frame().y, width, height});
    ensureLayout();
}

// The height is left open, so a given width yields the height the body wants at that width;
// without a width both are open.
TextSize DeclarativeHost::fittingSize(std::optional<double> width) {
    return root_->measure({width, std::nullopt}, layoutContext_);
}

void DeclarativeHost::mount(platform::Window& window) {
    const auto frame = window.frame();
    view_->setFrame({0, 0, frame.width, frame.height});
    // The view follows the window's size, and the next ensureLayout notices the new bounds.
    view_->setAutoresizingMask(Autoresizing::width | Autoresizing::height);
    auto content = std::make_shared<ViewWindowContent>(view_);
    window.setContent(content);
    // The body's default and cancel buttons see the keys before the window's own handling.
    content->makeFirstResponder(view_.get());
    ensureLayout();
}

// Takes effect with the next build, not at once, and is applied again on each build after that.
void DeclarativeHost::setEnvironment(std::function<void(Environment&)> change) {
    rootEnvironment_ = std::move(change);
    scheduleRebuild();
}

// Many changes before the queue gets to the block lead to one rebuild, as scheduled_ stays set
// until rebuild() clears it.
void DeclarativeHost::scheduleRebuild() {
    if (scheduled_) return;
    scheduled_ = true;
    services_.runtime.mainQueue().async([this, alive = std::weak_ptr<bool>(alive_)] {
        auto live = alive.lock();
        // The host may be gone by now, or ensureLayout may have rebuilt already, in which case
        // scheduled_ is false and there is nothing to do.
        if (live && *live && scheduled_) rebuild();
    });
}

std::set<std::string> DeclarativeHost::identities() const {
    std::set<std::string> out;
    if (root_) root_->forEach([&](Element& element) { out.insert(element.identity); });
    return out;
}

// The steps depend on their order: the body records what it reads, the old tree is set aside, the
// new one is made, transitions compare both, and layout comes before the damage is worked out.
// scheduled_ is cleared first so that a change made during the build schedules another.
void DeclarativeHost::rebuild() {
    scheduled_ = false;
    ++builds_;
    BuildContext context(
        states_, [this] { scheduleRebuild(); }, services_.theme,
        [this, alive = std::weak_ptr<bool>(alive_)] {
            if (auto live = alive.lock(); live && *live) view_->setNeedsDisplay();
        },
        [this, alive = std::weak_ptr<bool>(alive_)](const std::string& id) {
            if (auto live = alive.lock(); live && *live) redrawNode(id);
        });
    // The sets of observed objects and used states in the context are filled while the body runs,
    // so they can be read only after this.
    Node node = body_(context);
    // Every build reads the theme's reduce motion into the environment below.
    context.observe(services_.theme.changes());

    // Observe exactly what this build read.
    for (auto it = subscriptions_.begin(); it != subscriptions_.end();)
        it = context.observed_.count(it->first) ? std::next(it) : subscriptions_.erase(it);
    // An object read by both the previous build and this one keeps its subscription; just the new
    // ones are added.
    for (ObservableObject* object : context.observed_)
        if (!subscriptions_.count(object))
            subscriptions_.emplace(object, object->observe([this] { scheduleRebuild(); }));
    // State that this build did not use is dropped, so a node that goes away and later returns
    // starts afresh.
    for (auto it = states_.begin(); it != states_.end();)
        it = context.used_.count(it->first) ? std::next(it) : states_.erase(it);

    Environment environment;
    environment.reduceMotion = services_.theme.reduceMotion();
    environment.colorScheme = services_.theme.appearance();
    // Runs last so that it can override the values taken from the theme.
    if (rootEnvironment_) rootEnvironment_(environment);

    // Must come before root_ is moved away, since identities() reads it.
    const std::set<std::string> before = identities();
    // Kept alive to the end: removed nodes are taken out of it and its frames are compared with
    // the new ones.
    std::unique_ptr<Element> old = std::move(root_);
    root_ = Element::make(node, environment, "");
    // Only what looks different is drawn again, unless transitions run.
    bool whole = !old || !progress_.empty() || transitionsDrawn_;
    if (old) {
        const std::set<std::string> now = identities();
        // Removed nodes with a transition leave animated, drawn over the new tree.
        std::vector<std::string> leaving;
        // Takes the outermost removed node that has a transition and does not look inside it, so
        // its descendants leave together with it as one piece.
        std::function<void(Element&)> extract = [&](Element& parent) {
            for (auto& child : parent.children) {
                if (child->node.attributes().transition && !now.count(child->identity) &&
                    !child->environment.reduceMotion && services_.animator) {
                    child->removing = true;
                    leaving.push_back(child->identity);
                    // Leaves a null child behind in the old tree, which must not be walked after
                    // this. A non-empty leaving list therefore forces a whole redraw below, and
                    // changedRects is skipped.
                    leaving_[child->identity] = std::move(child);
                } else {
                    extract(*child);
                }
            }
        };
        extract(*old);
        startTransitions(before, leaving);
        whole = whole || !leaving.empty() || !progress_.empty();
    }
    // A size no view has: until layout() stores the real bounds, no layout counts as done.
    laidOut_ = {0, 0, -1, -1};
    layout();
    view_->noteBuilt();
    if (whole)
        view_->setNeedsDisplay();
    else {
        // Merged first: many small marks would make the view redraw whole.
        DamageRegion changed;
        // Needs the layout above, because the new elements have no frames before it.
        for (const ViewRect& r : changedRects(*old, *root_, laidOut_)) changed.add(r);
        for (const ViewRect& r : changed.rects()) view_->setNeedsDisplay(r);
    }
}

// New nodes go from 0 to 1 and removed ones from their present progress to 0. The first build does
// not come here, so the initial content appears without animation.
void DeclarativeHost::startTransitions(const std::set<std::string>& before,
                                       const std::vector<std::string>& leaving) {
    Animator* animator = services_.animator;
    if (!animator) return;
    const std::string prefix = animationPrefix();
    auto animate = [&](const std::string& identity, double from, double to,
                       const Transition& transition) {
        // Stored at once, because draw() takes a missing entry as 1 and would show a new element
        // in full before the first animation step.
        progress_[identity] = from;
        // A positive duration of the transition's own comes with an ease-out curve. At 0.4 it runs
        // for 0.4; at 0 it uses transitionDuration and eases in and out.
        const bool own = transition.duration > 0;
        animator->animateValue(
            prefix + identity, from, to, own ? transition.duration : transitionDuration,
            own ? TimingCurve::easeOut() : TimingCurve::easeInEaseOut(),
            [this, identity, alive = std::weak_ptr<bool>(alive_)](double value) {
                if (auto live = alive.lock(); !live || !*live) return;
                progress_[identity] = value;
                view_->setNeedsDisplay();
            },
            [this, identity, alive = std::weak_ptr<bool>(alive_)](bool) {
                if (auto live = alive.lock(); !live || !*live) return;
                // Without an entry the element is drawn at full progress again, and a leaving
                // element is destroyed here.
                progress_.erase(identity);
                leaving_.erase(identity);
                view_->setNeedsDisplay();
            });
    };
    root_->forEach([&](Element& element) {
        if (element.node.attributes().transition && !before.count(element.identity) &&
            !element.environment.reduceMotion)
            animate(element.identity, 0, 1, *element.node.attributes().transition);
    });
    // A node removed while still appearing continues from where it was: at 0.4 it goes from 0.4 to
    // 0 instead of jumping to 1 first.
    for (const auto& identity : leaving)
        animate(identity, progress_.count(identity) ? progress_[identity] : 1, 0,
                *leaving_[identity]->node.attributes().transition);
}

// Scroll offsets are set before placing, and the text field editors are updated after it because
// they need the final frames.
void DeclarativeHost::layout() {
    const ViewRect bounds{0, 0, view_->frame().width, view_->frame().height};
    // New elements do not know how far their scroll view was moved, so the offset is looked up by
    // identity.
    root_->forEach([&](Element& element) {
        if (std::holds_alternative<Node::Scroll>(element.node.kind())) {
            auto it = scrollOffsets_.find(element.identity);
            if (it != scrollOffsets_.end()) element.scrollOffset = it->second;
        }
    });
    // The body at its own size, centred; a body that takes what it is offered fills it.
    const TextSize size = root_->measure({bounds.width, bounds.height}, layoutContext_);
    // In bounds of 400 by 300, a body of 200 by 100 is placed at (100, 100). One 500 wide is held
    // to 400 and starts at x 0.
    const double width = std::min(size.width, bounds.width),
                 height = std::min(size.height, bounds.height);
    root_->place({(bounds.width - width) / 2, (bounds.height - height) / 2, width, height},
                 layoutContext_);
    placePresentations();
    // The cached extents came from the former frames; redrawNode works them out again when asked.
    shownExtents_.clear();
    laidOut_ = bounds;
    syncTextFields();
    placeHostedViews();
}

// Brings the tree up to date before it is read. Elements found earlier may be destroyed by this
// call, so look them up afterwards.
void DeclarativeHost::ensureLayout() {
    if (scheduled_) rebuild();
    const ViewRect bounds{0, 0, view_->frame().width, view_->frame().height};
    // A new size alone makes fresh elements from the same nodes without running the body. After a
    // rebuild above, the bounds already match and this is skipped.
    if (bounds != laidOut_) {
        // Measurements depend on the offers, which changed with the size.
        root_ = Element::make(root_->node, root_->environment, "");
        layout();
        view_->setNeedsDisplay();
    }
}

void DeclarativeHost::redrawNode(const std::string& id) {
    // Moving and fading elements are drawn whole on every frame.
    if (!root_ || !progress_.empty() || transitionsDrawn_) {
        view_->setNeedsDisplay();
        return;
    }
    // The extent is worked out once per id and kept until the next layout. An empty result is kept
    // too and means that there is nothing to redraw.
    auto [it, made] = shownExtents_.try_emplace(id);
    if (made) it->second = shownExtent(*root_, "#" + id, laidOut_);
    if (!it->second) return;
    const ViewRect shown = view_->visibleRect();
    // Marks just the part in view: an extent from x 10 to 60 with 0 to 40 visible gives x 10 and
    // width 30. Without an overlap nothing is marked.
    const double x0 = std::max(it->second->x, shown.x), y0 = std::max(it->second->y, shown.y);
    const double x1 = std::min(it->second->maxX(), shown.maxX()),
                 y1 = std::min(it->second->maxY(), shown.maxY());
    if (x1 > x0 && y1 > y0) view_->setNeedsDisplay({x0, y0, x1 - x0, y1 - y0});
}

void DeclarativeHost::draw(Canvas& canvas) {
    ensureLayout();
    auto apply = [&](Element& element) {
        auto it = progress_.find(element.identity);
        element.transitionProgress = it == progress_.end() ? 1 : it->second;
    };
    // Once more after the last transition ended, to settle its elements.
    if (!progress_.empty() || transitionsDrawn_) root_->forEach(apply);
    // Remembers that this frame showed transitions, so the next draw still resets the progress to
    // 1 even if progress_ is empty by then.
    transitionsDrawn_ = !progress_.empty();
    root_->draw(canvas, layoutContext_);
    for (auto& [identity, element] : leaving_) {
        apply(*element);
        element->draw(canvas, layoutContext_);
    }
    // The selection and the presentations come last and so lie over the body and over the elements
    // fading out.
    drawSelection(canvas, *root_);
    drawPresentations(canvas);
}

// With duplicate identifiers the first one visited wins. The pointer is good until the tree is
// next replaced.
Element* DeclarativeHost::element(const std::string& identifier) {
    ensureLayout();
    Element* found = nullptr;
    root_->forEach([&](Element& element) {
        if (!found && element.node.attributes().identifier == identifier) found = &element;
    });
    return found;
}

std::optional<DeclarativeHost::Found> DeclarativeHost::find(const std::string& identifier) {
    Element* found = element(identifier);
    if (!found) return std::nullopt;
    const auto& attributes = found->node.attributes();
    return Found{found->frame,
                 firstText(*found),
                 attributes.disabled,
                 attributes.help,
                 attributes.accessibilityLabel,
                 attributes.accessibilityValue};
}

// Works by identifier without a hit test, so the element may be covered or scrolled out of view. A
// pop-up menu goes before an action, as in click().
bool DeclarativeHost::press(const std::string& identifier) {
    Element* found = element(identifier);
    if (found && found->node.attributes().popUpMenu) return popUpMenu(*found);
    return found && runAction(*found);
}

// Returns false for an unknown, disabled or setterless element; otherwise the value goes to the
// setter and the tree itself is not touched here.
bool DeclarativeHost::set(const std::string& identifier, const NodeValue& value) {
    Element* found = element(identifier);
    if (!found || !found->node.attributes().setter || found->node.attributes().disabled)
        return false;
    found->node.attributes().setter(value);
    return true;
}

Bitmap DeclarativeHost::render(double scale) {
    ensureLayout();
    return renderView(*view_, scale);
}

bool DeclarativeHost::click(ViewPoint point) {
    ensureLayout();
    // An empty result means that the presentations leave the click to the body; otherwise their
    // answer is final, even if it is false.
    if (auto presented = clickPresentation(point)) return *presented;
    Element* target = hit(*root_, point, [](const Element& element) {
        return std::holds_alternative<Node::Button>(element.node.kind()) ||
               static_cast<bool>(element.node.attributes().onTap) ||
               static_cast<bool>(element.node.attributes().popUpMenu);
    });
    // A click on anything but a button ends a text field's editing, as choosing another
    // view would.
    if (!target || !std::holds_alternative<Node::Button>(target->node.kind()))
        focusTextField(std::nullopt);
    if (target && target->node.attributes().popUpMenu) return popUpMenu(*target);
    return target && runAction(*target);
}

// Compares the elements now under the pointer with those of the last call, so a handler runs when
// the pointer enters or leaves and not on each move.
void DeclarativeHost::hover(std::optional<ViewPoint> point) {
    ensureLayout();
    std::set<std::string> now;
    std::map<std::string, Element*> byIdentity;
    if (point) hovering(*root_, *point, now, byIdentity);
    std::vector<std::function<void(bool)>> calls;
    std::vector<bool> values;
    // Handlers of the elements left, then of those entered; collected first because a
    // handler may change a model (the tree stays until the next turn, but be safe).
    std::map<std::string, Element*> all;
    // Elements that went away while hovered are not in this map and get no leaving call.
    root_->forEach([&](Element& element) { all[element.identity] = &element; });
    for (const auto& identity : hovered_)
        if (!now.count(identity) && all.count(identity) &&
            all[identity]->node.attributes().onHover) {
            calls.push_back(all[identity]->node.attributes().onHover);
            values.push_back(false);
        }
    for (const auto& identity : now)
        if (!hovered_.count(identity)) {
            calls.push_back(byIdentity[identity]->node.attributes().onHover);
            values.push_back(true);
        }
    // Updated before the handlers run, so a hover() call from inside one compares with the new
    // state.
    hovered_ = std::move(now);
    // The help of the innermost node under the pointer that has one.
    Element* helped = point
                          ? hit(*root_, *point,
                                [](const Element& e) { return !e.node.attributes().help.empty(); })
                          : nullptr;
    view_->setToolTip(helped ? std::optional(helped->node.attributes().help) : std::nullopt);
    // The handlers were copied into calls, so they stay valid even if one of them causes the tree
    // to be replaced.
    for (std::size_t i = 0; i < calls.size(); ++i) calls[i](values[i]);
}

// The innermost scroll view under the point takes the wheel and reports it as handled, even when
// it is already at its end.
bool DeclarativeHost::scroll(ViewPoint point, double deltaY) {
    ensureLayout();
    Element* target = hit(*root_, point, [](const Element& element) {
        return std::holds_alternative<Node::Scroll>(element.node.kind());
    });
    if (!target) return false;
    // A wheel step is 10 points; positive deltas move the content down (scroll up).
    double& offset = scrollOffsets_[target->identity];
    // The height comes from the last layout. With content of 500 in a frame of 200 the offset
    // ranges from 0 to 300: from 20, a delta of -3 gives 50, and a delta of 3 gives -10, held at
    // 0.
    const double contentHeight = target->children.empty() ? 0 : target->children[0]->frame.height;
    offset =
        std::clamp(offset - deltaY * 10, 0.0, std::max(0.0, contentHeight - target->frame.height));
    // This destroys the element that target points to. The new one gets its offset from
    // scrollOffsets_ in layout().
    root_ = Element::make(root_->node, root_->environment, "");
    layout();
    view_->setNeedsDisplay();
    return true;
}

// Only key-down events count. The focused text field is asked first, then the text selection, and
// what is left of Return and Escape goes to the buttons.
bool DeclarativeHost::key(const KeyEvent& event) {
    if (!event.down) return false;
    if (textFieldKey(event)) return true;
    if (selectionKey(event)) return true;
    const bool confirm =
        event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter;
    const bool cancel = event.keyCode == KeyCode::escape;
    if (!confirm && !cancel) return false;
    ensureLayout();
    Element* target = nullptr;
    // The first enabled match in visiting order wins, so a second default button within the scope
    // is ignored.
    keyScope().forEach([&](Element& element) {
        const auto* button = std::get_if<Node::Button>(&element.node.kind());
        if (!target && button && !element.node.attributes().disabled &&
            ((confirm && button->defaultKey) || (cancel && button->cancelKey)))
            target = &element;
    });
    if (target) return runAction(*target);
    // The innermost popover or dialog keeps both keys from the window behind it: Escape
    // without a cancel button still dismisses it, Return without an enabled default does
    // nothing.
    const auto shown = presentations();
    // With no popover or dialog shown, the key is left to the window.
    if (shown.empty()) return false;
    const auto* front = std::get_if<Node::Presentation>(&shown.back()->node.kind());
    if (cancel && front && front->onDismiss) front->onDismiss();
    return true;
}

}  // namespace orvane::ui
