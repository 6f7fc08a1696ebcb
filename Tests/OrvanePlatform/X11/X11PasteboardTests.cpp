// The CLIPBOARD selection between two programs' pasteboards on one X server.

#include "X11/X11Pasteboard.h"

#include <gtest/gtest.h>

#include "TestSupport/X11/XvfbServer.h"

namespace orvane::platform {
namespace {

TEST(X11Pasteboard, CopiesBetweenClientsAndLosesTheSelectionToTheNextCopy) {
    std::string error;
    auto server = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(server) << error;
    auto ours = X11Pasteboard::open(server->display());
    auto theirs = X11Pasteboard::open(server->display());
    ASSERT_TRUE(ours && theirs);

    EXPECT_EQ(theirs->string(), std::nullopt) << "nobody owns the clipboard yet";
    ours->setString("Grüße \U0001F600");
    EXPECT_EQ(theirs->string(), "Grüße \U0001F600");
    EXPECT_EQ(ours->string(), "Grüße \U0001F600");

    theirs->setString("taken");
    EXPECT_EQ(ours->string(), "taken") << "asked of the new owner, not our old copy";
    theirs.reset();
    EXPECT_EQ(ours->string(), std::nullopt) << "the owner went away";
}

}  // namespace
}  // namespace orvane::platform
