#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Daemon/Requests/RequestRoute.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// Every command's route, registered by the part that serves it; a command without one goes
/// to the reducer. A command is routed once: a second registration is counted (and found by
/// the test that walks the commands), never used.
class RequestTable {
  public:
    RequestTable();

    /// Routes `Command` to `handler(request, command)`.
    template <class Command, class Handler>
    void serve(RouteLane lane, Handler handler, RequestRoute::Cover cover = nullptr,
               bool refreshesFirst = false) {
        add(indexOf<Command>(),
            RequestRoute{lane,
                         [handler = std::move(handler)](
                             const IPCRequest& request) -> std::optional<IPCResponse> {
                             return handler(request, std::get<Command>(request.command));
                         },
                         cover, refreshesFirst});
    }
    /// Leaves `Command` to the reducer, with a cover or a refresh first.
    template <class Command>
    void reduce(RequestRoute::Cover cover, bool refreshesFirst = false) {
        add(indexOf<Command>(), RequestRoute{RouteLane::inModel, nullptr, cover, refreshesFirst});
    }

    /// The command's route; null when it has none.
    const RequestRoute* find(const OrvaneCommand& command) const;
    /// How many routes were registered for the command of that variant index.
    std::size_t registrations(std::size_t commandIndex) const;

    /// The cover of the command's route, if any. Model lock held.
    std::optional<PreparingReason> cover(const OrvaneCommand& command,
                                         const OrvaneState& state) const;
    bool refreshesFirst(const OrvaneCommand& command) const;

    template <class Command>
    static constexpr std::size_t indexOf() {
        return indexIn<Command>(static_cast<OrvaneCommand*>(nullptr));
    }

  private:
    template <class Command, class... Commands>
    static constexpr std::size_t indexIn(std::variant<Commands...>*) {
        std::size_t index = 0;
        bool found = false;
        ((found = found || std::is_same_v<Command, Commands>, index += found ? 0 : 1), ...);
        return index;
    }
    void add(std::size_t commandIndex, RequestRoute route);

    std::vector<std::optional<RequestRoute>> routes_;
    std::vector<std::size_t> registrations_;
};

}  // namespace orvane
