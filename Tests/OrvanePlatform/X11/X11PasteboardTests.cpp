// The CLIPBOARD selection between two programs' pasteboards on one X server.

#include "X11/X11Pasteboard.h"

#include <gtest/gtest.h>

#include "TestSupport/X11/ClipboardReader.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane::platform {
namespace {

// Two pasteboards on one display stand for two programs, each able to take the selection from the
// other.
TEST(X11Pasteboard, CopiesBetweenClientsAndLosesTheSelectionToTheNextCopy) {
    std::string error;
    auto server = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(server) << error;
    auto ours = X11Pasteboard::open(server->display());
    auto theirs = X11Pasteboard::open(server->display());
    ASSERT_TRUE(ours && theirs);

    EXPECT_EQ(theirs->string(), std::nullopt) << "nobody owns the clipboard yet";
    // The umlaut and ß take two bytes each in UTF-8 and U+1F600 takes four, so text cut or
    // converted on the way would not compare equal.
    ours->setString("Grüße \U0001F600");
    EXPECT_EQ(theirs->string(), "Grüße \U0001F600");
    EXPECT_EQ(ours->string(), "Grüße \U0001F600");

    theirs->setString("taken");
    EXPECT_EQ(ours->string(), "taken") << "asked of the new owner, not our old copy";
    // `ours` had a string of its own before `theirs` took over, and must not fall back to it.
    theirs.reset();
    EXPECT_EQ(ours->string(), std::nullopt) << "the owner went away";
}

TEST(X11Pasteboard, AnswersEveryTextTargetAndRefusesACopyWithoutTheServer) {
    if (!test::hasXclip()) GTEST_SKIP() << "needs xclip";
    std::string error;
    auto server = test::XvfbServer::start(640, 480, &error);
    ASSERT_TRUE(server) << error;
    auto ours = X11Pasteboard::open(server->display());
    ASSERT_TRUE(ours);

    // é exists in Latin-1 as the byte E9 while the arrow does not exist there, so the STRING
    // answer below shows both a conversion and a replacement.
    EXPECT_TRUE(ours->setString("Tindra: 0.1.0\nCafé → ok"));
    EXPECT_EQ(test::readClipboard(server->display(), "UTF8_STRING"), "Tindra: 0.1.0\nCafé → ok");
    EXPECT_EQ(test::readClipboard(server->display(), "TEXT"), "Tindra: 0.1.0\nCafé → ok");
    EXPECT_EQ(test::readClipboard(server->display(), "STRING"), "Tindra: 0.1.0\nCaf\xe9 ? ok")
        << "Latin-1, a character past it as ?";
    const auto targets = test::readClipboard(server->display(), "TARGETS");
    ASSERT_TRUE(targets);
    for (const char* target : {"TARGETS", "UTF8_STRING", "TEXT", "STRING"})
        EXPECT_NE(targets->find(target), std::string::npos) << *targets;

    // The pasteboard is still open when its server goes, so the failed copy has to come back as
    // `false`.
    server.reset();
    EXPECT_FALSE(ours->setString("after the server went")) << "no owner, no copy";
}

}  // namespace
}  // namespace orvane::platform
