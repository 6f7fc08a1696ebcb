#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Animator.h"
#include "Declarative/Controls.h"
#include "Declarative/Element.h"
#include "Declarative/Node.h"
#include "Declarative/ObservableObject.h"
#include "MenuHost.h"
#include "Pasteboard.h"
#include "Runtime.h"
#include "TextSystem.h"
#include "Theme.h"
#include "View.h"
#include "Window.h"

namespace orvane::ui {

class DeclarativeHost;
class TextField;

/// A piece of view state kept by the host under a key across rebuilds (a page's "adding" or
/// "confirm" flag). Setting a different value rebuilds the body at the next turn. Valid while
/// the host lives; main thread only.
template <class T>
class ViewState {
  public:
    const T& get() const { return slot_->value; }
    void set(T value) const {
        if (value == slot_->value) return;
        slot_->value = std::move(value);
        if (slot_->changed) slot_->changed();
    }

  private:
    friend class BuildContext;
    struct Slot {
        T value;
        std::function<void()> changed;
    };
    explicit ViewState(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<Slot> slot_;
};

/// What a body gets while it builds: the models it observes (a change of any of them
/// rebuilds it) and its view state.
class BuildContext {
  public:
    /// Rebuilds the body after each change of `object` (coalesced per main-queue turn). The
    /// object must outlive the host or the body's last use of it.
    void observe(ObservableObject& object) { observed_.insert(&object); }
    /// The state under `key`, made with `initial` the first time. The key names the view that
    /// owns it (e.g. "settings.floatingApps.adding"); a key a build does not ask for is
    /// dropped after that build, so a page's state leaves with the page.
    template <class T>
    ViewState<T> state(const std::string& key, T initial) {
        using Slot = typename ViewState<T>::Slot;
        used_.insert(key);
        auto& stored = states_[key];
        auto slot = std::static_pointer_cast<Slot>(stored);
        if (!slot) {
            slot = std::make_shared<Slot>(Slot{std::move(initial), changed_});
            stored = slot;
        }
        return ViewState<T>(slot);
    }
    const Theme& theme() const { return theme_; }
    /// Marks the host's view for drawing again without a rebuild (a custom node whose picture
    /// moves on a clock); does nothing once the host is gone. Main thread only.
    const std::function<void()>& redraw() const { return redraw_; }
    /// As `redraw`, but marks only what the node given `.id(id)` shows: its rectangle clipped
    /// to the scroll views around it and to the host's visible part, nothing while none of it
    /// shows (the whole view while transitions run).
    std::function<void()> redraw(const std::string& id) const {
        return [mark = redrawNode_, id] {
            if (mark) mark(id);
        };
    }

  private:
    friend class DeclarativeHost;
    BuildContext(std::map<std::string, std::shared_ptr<void>>& states,
                 std::function<void()> changed, const Theme& theme, std::function<void()> redraw,
                 std::function<void(const std::string&)> redrawNode)
        : states_(states),
          changed_(std::move(changed)),
          theme_(theme),
          redraw_(std::move(redraw)),
          redrawNode_(std::move(redrawNode)) {}

    std::map<std::string, std::shared_ptr<void>>& states_;
    std::function<void()> changed_;
    const Theme& theme_;
    std::function<void()> redraw_;
    std::function<void(const std::string&)> redrawNode_;
    std::set<ObservableObject*> observed_;
    std::set<std::string> used_;
};

/// Hosts a declarative body in the toolkit's view tree: builds the body into a node tree,
/// lays it out in its view's bounds, draws it through `View`/`Canvas`, routes clicks, hover
/// and the default and cancel keys to its nodes, and rebuilds once per main-queue turn
/// after the models the body observes (or its view state) changed. Insertions and removals
/// of nodes with a transition animate on the animator (not when reduce motion is on).
///
/// The services must outlive the host. Main thread only.
class DeclarativeHost {
  public:
    using Body = std::function<Node(BuildContext&)>;
    struct Services {
        platform::Runtime& runtime;
        const Theme& theme;
        TextSystem& text;
        /// Null: transitions jump to their end.
        Animator* animator = nullptr;
        /// What text fields copy to and paste from; null: they do neither.
        platform::Pasteboard* pasteboard = nullptr;
        /// Shows the menus of `Node::popUpMenu` nodes; null: they do not open.
        MenuHost* menus = nullptr;
    };
    /// The transitions' length in seconds.
    static constexpr double transitionDuration = 0.25;

    /// Builds the body once at once.
    DeclarativeHost(Services services, Body body);
    ~DeclarativeHost();
    DeclarativeHost(const DeclarativeHost&) = delete;
    DeclarativeHost& operator=(const DeclarativeHost&) = delete;

    /// The view that shows the body; size it to lay the body out in it.
    std::shared_ptr<View> view() const;
    void setSize(double width, double height);
    /// The body's size when offered `width` (none: its ideal width) and any height.
    TextSize fittingSize(std::optional<double> width);
    /// Shows the body as the window's content, sized to the window.
    void mount(platform::Window& window);
    /// Changes the environment at the root (e.g. a paused flag for everything below); rebuilds.
    void setEnvironment(std::function<void(Environment&)> change);

    /// Builds now whatever is scheduled.
    void rebuild();
    int buildCount() const { return builds_; }

    // For tests and the exporter
    struct Found {
        /// In the view's space: points, origin top-left, y down.
        ViewRect frame;
        /// The first text in the node's subtree.
        std::string text;
        bool disabled = false;
        /// The node's help text.
        std::string help;
        std::string accessibilityLabel;
        std::string accessibilityValue;
    };
    std::optional<Found> find(const std::string& identifier);
    /// Runs the button's action or the tap handler of the node; false when there is none or
    /// it is disabled.
    bool press(const std::string& identifier);
    /// Hands `value` to the node's setter; false when it has none.
    bool set(const std::string& identifier, const NodeValue& value);
    /// Draws the body at its size into a bitmap of `scale` pixels per point.
    Bitmap render(double scale);
    /// The text the user selected; none while nothing is selected.
    std::optional<std::string> selectedText() const;

    // Text fields: one has the keyboard focus at most; it takes the keys first (Return runs
    // its submit when it has one, Esc ends the editing, Tab moves to the next field).
    /// The identifier of the text field with the focus, if any.
    std::optional<std::string> focusedField();
    /// Gives the text field under `identifier` the focus, as a click on it does; false when
    /// there is none or it is disabled.
    bool focusField(const std::string& identifier);
    /// The editor of the text field under `identifier` (its caret and selection), or null.
    TextField* textFieldEditor(const std::string& identifier);

    // Input from the view (points in the view's space, y down)
    bool click(ViewPoint point);
    /// A press on a selectable text starts a selection there (true); anywhere else it ends
    /// the one there was.
    bool mouseDown(ViewPoint point);
    /// Extends the selection a press started.
    void mouseDragged(ViewPoint point);
    void hover(std::optional<ViewPoint> point);
    bool scroll(ViewPoint point, double deltaY);
    bool key(const KeyEvent& event);
    void draw(Canvas& canvas);
    /// A press on a slider sets it to the value under the pointer and starts a drag that
    /// follows the pointer until `endDrag`; false (nothing starts) elsewhere.
    bool beginDrag(ViewPoint point);
    void drag(ViewPoint point);
    void endDrag();

  private:
    class HostView;
    void scheduleRebuild();
    void layout();
    void ensureLayout();
    Element* element(const std::string& identifier);
    void startTransitions(const std::set<std::string>& before,
                          const std::vector<std::string>& leaving);
    std::string animationPrefix() const;
    std::set<std::string> identities() const;
    void syncTextFields();
    void focusTextField(std::optional<std::string> identity);
    bool textFieldKey(const KeyEvent& event);
    bool pressTextField(const MouseEvent& event);
    bool dragTextField(ViewPoint point);
    /// Pops up the element's menu when it has one; false when it has none or nothing shows.
    bool popUpMenu(const Element& element);
    /// Puts the hosted views of the tree over their nodes and takes away those it left.
    void placeHostedViews();
    /// Marks what the node given `.id(id)` shows for drawing again (see `BuildContext`).
    void redrawNode(const std::string& id);

    // Presentations (DeclarativeHost+Presentation.cpp): popovers and dialogs over the tree.
    /// The presentations shown, in drawing order: the last is in front.
    std::vector<Element*> presentations();
    void placePresentations();
    void drawPresentations(Canvas& canvas);
    /// What a click does while something is presented; none when nothing is.
    std::optional<bool> clickPresentation(ViewPoint point);
    /// Where the default and cancel keys look: the front presentation, else the whole tree.
    Element& keyScope();

    // Text selection (DeclarativeHost+Selection.cpp)
    struct TextSelection {
        /// The selected text element's identity and its text when the selection began.
        std::string identity;
        std::string text;
        /// Byte offsets into the text, at character boundaries.
        std::size_t anchor = 0, focus = 0;
        platform::Pasteboard* pasteboard = nullptr;
    };
    /// The selected element while it still shows the selected text.
    Element* selectedElement();
    bool selectionKey(const KeyEvent& event);
    /// Marks the selection over the texts of `layer`, not entering presented content.
    void drawSelection(Canvas& canvas, Element& layer);

    Services services_;
    Body body_;
    std::shared_ptr<HostView> view_;
    std::function<void(Environment&)> rootEnvironment_;
    LayoutContext layoutContext_;
    std::unique_ptr<Element> root_;
    /// Removed elements still fading or sliding out, drawn over the tree.
    std::map<std::string, std::unique_ptr<Element>> leaving_;
    std::map<std::string, double> progress_;
    std::map<std::string, double> scrollOffsets_;
    std::map<std::string, std::shared_ptr<void>> states_;
    std::map<ObservableObject*, platform::Subscription> subscriptions_;
    std::set<std::string> hovered_;
    /// The identity of the slider a drag moves.
    std::optional<std::string> dragging_;
    /// The editors of the text fields, by identity, and the one with the focus.
    std::map<std::string, std::unique_ptr<TextField>> editors_;
    std::optional<std::string> focused_;
    /// Where the press that a drag extends put the caret.
    std::optional<std::int64_t> dragAnchor_;
    std::vector<std::shared_ptr<View>> hosted_;
    std::map<std::string, controls::PopoverPlace> popoverPlaces_;
    std::optional<TextSelection> selection_;
    /// What each node asked `redrawNode` for shows in the tree as laid out; none: nothing.
    std::map<std::string, std::optional<ViewRect>> shownExtents_;
    ViewRect laidOut_{0, 0, -1, -1};
    bool scheduled_ = false;
    bool transitionsDrawn_ = false;
    int builds_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::ui
