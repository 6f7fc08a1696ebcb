/*
 * Checks the table that leads from a command to its route, with commands identified by their index
 * in the OrvaneCommand variant. One test walks the whole variant against the controller's own
 * routes; the other fills a small table by hand to pin down duplicate, handler-less and absent
 * routes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/Requests/RequestTable.h"

namespace orvane {
namespace {

using ::testing::IsEmpty;

/// Every command with other than one route, and every passed-through command without one:
/// such a command would reach the reducer, change nothing and answer ok.
template <std::size_t... Index>
std::vector<std::string> routingFaults(const RequestTable& table, std::index_sequence<Index...>) {
    // The fold below runs the lambda once for each index of the variant, in order, so a newly
    // added command is checked without touching this test.
    std::vector<std::string> faults;
    (
        [&] {
            using Command = std::variant_alternative_t<Index, OrvaneCommand>;
            const std::size_t routes = table.registrations(Index);
            // More than one route is a fault for any command; having none is a fault only for a
            // passed-through one.
            if (routes > 1 || (PassedThroughCommand<Command> && routes != 1))
                faults.push_back(std::string(Command::caseName) + ": " + std::to_string(routes) +
                                 " routes");
        }(),
        ...);
    return faults;
}

TEST(RequestRoutes, EveryPassedThroughCommandHasExactlyOneRoute) {
    const RequestTable& table = OrvaneDaemonController::routeShapes();
    EXPECT_THAT(
        routingFaults(table, std::make_index_sequence<std::variant_size_v<OrvaneCommand>>{}),
        IsEmpty());
}

TEST(RequestTable, KeepsTheFirstRouteAndCountsEveryRegistration) {
    RequestTable table;
    auto answering = [](std::string message) {
        return [message](const IPCRequest& request, const commands::Ping&) {
            IPCResponse response;
            response.id = request.id;
            response.message = message;
            return std::optional<IPCResponse>(response);
        };
    };
    table.serve<commands::Ping>(RouteLane::withoutModelLock, answering("first"));
    table.serve<commands::Ping>(RouteLane::inModel, answering("second"));
    // A reduced command may come without a handler: its route is still found, with an empty
    // handler, and the flag is what refreshesFirst() gives back.
    table.reduce<commands::TidyAllDisplays>(nullptr, true);

    const RequestRoute* ping = table.find(commands::Ping{});
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->lane, RouteLane::withoutModelLock);
    EXPECT_EQ(ping->handler(IPCRequest{"p", commands::Ping{}})->message, "first");
    // The second registration loses but is still counted, which is what lets routingFaults()
    // notice a duplicate.
    EXPECT_EQ(table.registrations(OrvaneCommand(commands::Ping{}).index()), 2u);

    const RequestRoute* tidy = table.find(commands::TidyAllDisplays{});
    ASSERT_NE(tidy, nullptr);
    EXPECT_FALSE(tidy->handler);
    EXPECT_TRUE(table.refreshesFirst(commands::TidyAllDisplays{}));

    EXPECT_EQ(table.find(commands::GetState{}), nullptr);
    EXPECT_FALSE(table.refreshesFirst(commands::GetState{}));
    EXPECT_EQ(table.registrations(OrvaneCommand(commands::GetState{}).index()), 0u);
}

}  // namespace
}  // namespace orvane
