/*
 * Checks how a request text becomes a window level to match and a duration, both seen through
 * matches and the trace line.
 */
#include <gtest/gtest.h>

#include "Diagnostics/HideLevelRequest.h"

namespace orvane {
namespace {

TEST(HideLevelRequestTests, ObjectsReadAsLevelAndDuration) {
    struct Case {
        const char* object;
        std::int64_t probe;
        bool matches;
        const char* line;  // for two hidden windows
    };
    // The two words are read apart, so one may fail without the other. A missing, unreadable or
    // infinite duration becomes 10.0 s. A level that is not a whole number, such as "overlay" or
    // "2.0", is kept for the trace line but does not match its probe, and an empty text shows as
    // "?".
    const Case cases[] = {
        {"all", 25, true, "debug: hiding 2 windows at level all for 10.0s"},
        {"  25   3 ", 25, true, "debug: hiding 2 windows at level 25 for 3.0s"},
        {"25 2.5", 24, false, "debug: hiding 2 windows at level 25 for 2.5s"},
        {"-1 soon", -1, true, "debug: hiding 2 windows at level -1 for 10.0s"},
        {"101 inf", 101, true, "debug: hiding 2 windows at level 101 for 10.0s"},
        {"overlay 5", 0, false, "debug: hiding 2 windows at level overlay for 5.0s"},
        {"2.0", 2, false, "debug: hiding 2 windows at level 2.0 for 10.0s"},
        {"", 0, false, "debug: hiding 2 windows at level ? for 10.0s"},
    };
    for (const auto& c : cases) {
        const auto request = HideLevelRequest::parse(c.object);
        EXPECT_EQ(request.matches(c.probe), c.matches) << c.object;
        EXPECT_EQ(request.traceLine(2), c.line) << c.object;
    }
}

}  // namespace
}  // namespace orvane
