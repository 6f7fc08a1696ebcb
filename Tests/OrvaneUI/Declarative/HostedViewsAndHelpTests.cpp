// Toolkit views hosted in a declarative body (placed over their nodes, moved with them, taken
// away with them) and the nodes' help texts (found, and the host view's tool tip under the
// pointer).

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Sim/ManualRuntime.h"

namespace orvane::ui {
namespace {

TEST(HostedViews, FollowTheirNodesAndLeaveWithThem) {
    platform::ManualRuntime runtime;
    Theme theme;
    auto text = makeFixedAdvanceTextSystem();
    auto hosted = std::make_shared<View>(ViewRect{0, 0, 10, 10});
    double above = 30;
    bool shown = true;
    DeclarativeHost host({runtime, theme, *text}, [&](BuildContext&) {
        std::vector<Node> rows{Node::empty().frame(100, above)};
        if (shown)
            rows.push_back(Node::empty().frame(120, 40).hosting(hosted).identifier("hosted"));
        rows.push_back(Node::button("Help", [] {}).help("Does nothing").identifier("button"));
        return Node::vstack(std::move(rows), HorizontalAlignment::leading, 0);
    });
    host.setSize(200, 200);
    ASSERT_EQ(hosted->superview(), host.view().get());
    EXPECT_EQ(hosted->frame(), host.find("hosted")->frame);
    EXPECT_DOUBLE_EQ(hosted->frame().width, 120);
    const double top = hosted->frame().y;

    above = 50;
    host.rebuild();
    EXPECT_EQ(hosted->frame(), host.find("hosted")->frame);
    EXPECT_GT(hosted->frame().y, top);
    shown = false;
    host.rebuild();
    EXPECT_EQ(hosted->superview(), nullptr);
    EXPECT_EQ(host.view()->subviews().size(), 0u);

    // Help: found with the node, and the tool tip while the pointer is over it.
    const auto button = host.find("button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->help, "Does nothing");
    host.hover(ViewPoint{button->frame.x + 2, button->frame.y + 2});
    EXPECT_EQ(host.view()->toolTip(), std::optional<std::string>("Does nothing"));
    host.hover(std::nullopt);
    EXPECT_EQ(host.view()->toolTip(), std::nullopt);
}

}  // namespace
}  // namespace orvane::ui
