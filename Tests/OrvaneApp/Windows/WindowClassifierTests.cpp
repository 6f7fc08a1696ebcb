// Classification verdicts on the sim: documents and transient windows, browsers' extra
// windows, decorations by distance and size, children, unreadable answers, and the bounds of
// the shape walk over made-up trees.

#include "Windows/WindowClassifier.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SimWindowSystem.h"

namespace orvane {
namespace {

using namespace platform;
using Verdict = WindowClassifier::Verdict;

constexpr Verdict document{WindowKind::document, std::nullopt, false};
constexpr Verdict transient{WindowKind::transient, std::nullopt, false};
constexpr Verdict decoration{WindowKind::transient, std::nullopt, true};

struct Classify : ::testing::Test, SimWindowSystem {
    WindowClassifier classifier{ax, services.tabbedBrowsers};

    WindowNumber openSpec(SimWindowSpec spec) { return desktop.openWindow(spec); }
    SimWindowSpec window(Pid pid, Rect frame = {100, 100, 800, 600}, std::string title = "Doc") {
        SimWindowSpec spec;
        spec.pid = pid;
        spec.frame = frame;
        spec.title = std::move(title);
        return spec;
    }
    /// An untitled surface without close button.
    SimWindowSpec surface(Pid pid, Rect frame) {
        auto spec = window(pid, frame, "");
        spec.closeButton = false;
        return spec;
    }
};

TEST_F(Classify, VerdictsOfOrdinaryWindows) {
    const Pid app = launch("com.example.editor");
    const auto standard = openSpec(window(app));  // the standard window every surface sits beside
    auto modal = window(app);
    modal.modal = true;
    auto noClose = window(app);
    noClose.closeButton = false;
    auto fixedSize = window(app);
    fixedSize.sizeSettable = false;
    auto dialog = window(app);
    dialog.subrole = "AXDialog";
    auto sheetRole = surface(app, {940, 200, 100, 30});
    sheetRole.role = "AXSheet";
    auto unknown121 = surface(app, {940, 200, 121, 50});
    unknown121.subrole = "AXUnknown";

    struct Case {
        const char* name;
        SimWindowSpec spec;
        Verdict expected;
    };
    const Case cases[] = {
        {"modal", modal, transient},
        {"no close button, titled", noClose, transient},
        {"size not settable", fixedSize, transient},
        {"dialog", dialog, transient},
        {"100x30 at 40 pt beside", surface(app, {940, 200, 100, 30}), decoration},
        {"100x30 at 60 pt beside", surface(app, {960, 200, 100, 30}), transient},
        {"100x30 at 40 pt above", surface(app, {300, 30, 100, 30}), decoration},
        {"121x50 beside", surface(app, {940, 200, 121, 50}), transient},
        {"121x50 beside, subrole AXUnknown", unknown121, decoration},
        {"role other than AXWindow", sheetRole, decoration},
    };
    EXPECT_EQ(classifier.classify(standard, app), document);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto number = openSpec(c.spec);
        EXPECT_EQ(classifier.classify(number, app), c.expected);
        desktop.closeWindow(number);
    }
    // Alone, a surface has no standard window to decorate.
    desktop.closeWindow(standard);
    EXPECT_EQ(classifier.classify(openSpec(surface(app, {940, 200, 100, 30})), app), transient);
}

TEST_F(Classify, BrowsersExtraWindowsAreTransient) {
    const Pid browser = launch("com.example.browser");
    auto page = window(browser);
    page.webArea = true;
    const auto first = openSpec(page);
    auto secondTab = page;
    secondTab.tabOf = first;
    const auto tabbed = openSpec(secondTab);  // the group's selected tab shows the tab strip
    const auto popup = openSpec(window(browser, {200, 200, 500, 400}, "Sign in"));

    // Judged before the tabbed window: its tabbed sibling registers the browser.
    EXPECT_FALSE(services.tabbedBrowsers.contains(browser));
    EXPECT_EQ(classifier.classify(popup, browser), transient);
    EXPECT_TRUE(services.tabbedBrowsers.contains(browser));
    EXPECT_EQ(classifier.classify(tabbed, browser), document);

    // A full-screen untabbed window of the browser stays a document.
    auto full = window(browser);
    full.fullScreen = true;
    EXPECT_EQ(classifier.classify(openSpec(full), browser), document);

    // Tabs without any web page: a document, and no browser.
    const Pid finder = launch("com.example.files");
    const auto folder = openSpec(window(finder));
    auto folderTab = window(finder);
    folderTab.tabOf = folder;
    EXPECT_EQ(classifier.classify(openSpec(folderTab), finder), document);
    EXPECT_FALSE(services.tabbedBrowsers.contains(finder));
    EXPECT_EQ(classifier.classify(openSpec(window(finder)), finder), document);

    // Once the browser quits, its process is no browser any more.
    services.tabbedBrowsers.remove(browser);
    EXPECT_FALSE(services.tabbedBrowsers.contains(browser));
}

TEST_F(Classify, ChildrenAndUnjudgeableWindows) {
    const Pid app = launch("com.example.editor");
    const auto parent = openSpec(window(app));
    auto childSpec = window(app, {150, 150, 300, 200}, "Find");
    childSpec.parent = parent;
    const auto child = openSpec(childSpec);
    EXPECT_EQ(classifier.classify(child, app), (Verdict{WindowKind::transient, parent, false}));

    EXPECT_EQ(classifier.classify(4242, app), std::nullopt);
    desktop.failCalls("AXWindows", AXError::cannotComplete, 1, app);
    EXPECT_EQ(classifier.classify(parent, app), std::nullopt);
    // A failing read other than a missing attribute leaves the window undecided...
    desktop.failCalls("AXCloseButton", AXError::cannotComplete, 1, app);
    EXPECT_EQ(classifier.classify(parent, app), std::nullopt);
    // ...a missing one decides.
    desktop.failCalls("AXCloseButton", AXError::noValue, 1, app);
    EXPECT_EQ(classifier.classify(parent, app), transient);
    desktop.failCalls("AXSubrole", AXError::attributeUnsupported, 1, app);
    EXPECT_EQ(classifier.classify(parent, app), transient);
    EXPECT_EQ(classifier.classify(parent, app), document);
    // An unanswering application gives no windows within the classifier's time-out.
    desktop.setUnresponsive(app, true);
    runtime.clearSleeps();
    EXPECT_EQ(classifier.classify(parent, app), std::nullopt);
    EXPECT_EQ(runtime.sleeps(), std::vector<double>{WindowClassifier::messagingTimeout});
}

TEST_F(Classify, ValuesOfTheWrongTypeCountAsUnreadable) {
    const Pid app = launch("com.example.editor");
    const auto standard = openSpec(window(app));
    const auto element = desktop.windowElement(standard);
    ax.substitute(element, "AXSubrole", AXValue(true));
    EXPECT_EQ(classifier.classify(standard, app), transient);

    const auto small = openSpec(surface(app, {940, 200, 100, 30}));
    // The standard window's position given as a size, or not finite: no frame to be beside.
    ax.substitute(element, "AXSubrole", AXValue(std::string("AXStandardWindow")));
    ax.substitute(element, "AXPosition", AXValue(Size{100, 100}));
    EXPECT_EQ(classifier.classify(small, app), transient);
    ax.substitute(element, "AXPosition", AXValue(Point{std::nan(""), 100}));
    EXPECT_EQ(classifier.classify(small, app), transient);
    ax.substitute(element, "AXPosition", AXValue(Point{100, 100}));
    EXPECT_EQ(classifier.classify(small, app), decoration);
    // The application's window list as a single element.
    ax.substitute(desktop.application(app), "AXWindows", AXValue(element));
    EXPECT_EQ(classifier.classify(standard, app), std::nullopt);
}

/// Made-up elements of one process, outside anything the sim knows.
AXElement madeUp(std::uint64_t n) {
    return AXElement{0x7F00'0000'0000'0000ULL | n, 4242};
}

TEST_F(Classify, TheShapeWalkStopsAtItsDepthAndCount) {
    // A chain whose element at `depth` is a tab group: found down to depth 14.
    for (int depth : {14, 15}) {
        SCOPED_TRACE(depth);
        SubstitutingAX tree(desktop);
        for (int d = 0; d < depth; ++d) {
            tree.substitute(madeUp(1000 * depth + d), "AXRole", AXValue(std::string("AXGroup")));
            tree.substitute(madeUp(1000 * depth + d), "AXChildren",
                            AXValue(std::vector<AXElement>{madeUp(1000 * depth + d + 1)}));
        }
        tree.substitute(madeUp(1000 * depth + depth), "AXRole", AXValue(std::string("AXTabGroup")));
        EXPECT_EQ(WindowShape::of(tree, madeUp(1000 * depth)).hasTabGroup,
                  depth <= WindowShape::maximumDepth);
    }
    // A root with 700 children: the 600th element visited is the last one looked at.
    for (int index : {599, 600}) {
        SCOPED_TRACE(index);
        SubstitutingAX tree(desktop);
        std::vector<AXElement> children;
        for (int i = 1; i <= 700; ++i) {
            children.push_back(madeUp(i));
            tree.substitute(madeUp(i), "AXRole",
                            AXValue(std::string(i == index ? "AXWebArea" : "AXButton")));
            tree.substitute(madeUp(i), "AXChildren", AXValue(std::vector<AXElement>{}));
        }
        tree.substitute(madeUp(0), "AXChildren", AXValue(children));
        tree.substitute(madeUp(0), "AXRole", AXValue(std::string("AXWindow")));
        // The root is visit 1, child i is visit i + 1.
        EXPECT_EQ(WindowShape::of(tree, madeUp(0)).hasWebArea,
                  index + 1 <= WindowShape::maximumVisited);
    }
    // Both found: the walk ends at once; a web area's own subtree is never entered.
    SubstitutingAX tree(desktop);
    tree.substitute(madeUp(0), "AXChildren",
                    AXValue(std::vector<AXElement>{madeUp(1), madeUp(2), madeUp(3)}));
    tree.substitute(madeUp(1), "AXRole", AXValue(std::string("AXWebArea")));
    tree.substitute(madeUp(1), "AXChildren", AXValue(std::vector<AXElement>{madeUp(9)}));
    tree.substitute(madeUp(2), "AXRole", AXValue(std::string("AXTabGroup")));
    tree.substitute(madeUp(3), "AXRole", AXValue(std::string("AXButton")));
    EXPECT_EQ(WindowShape::of(tree, madeUp(0)), (WindowShape{true, true}));
    // Root's children, then roles of 1 and 2: element 3 is never read.
    EXPECT_EQ(tree.substitutedReads(), 3);
}

}  // namespace
}  // namespace orvane
