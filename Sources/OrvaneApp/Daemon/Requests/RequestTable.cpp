/*
 * Keeps two vectors indexed by a command's position in the variant: the route, if any, and how
 * often one was registered. Lookups go through `find`, so a command without a route has no cover
 * and no refresh.
 */
#include "Daemon/Requests/RequestTable.h"

namespace orvane {

RequestTable::RequestTable()
    : routes_(std::variant_size_v<OrvaneCommand>),
      registrations_(std::variant_size_v<OrvaneCommand>, 0) {}

// The index must lie within the variant, as it is not checked here. The old count decides: the
// first call stores its route, a later one just raises the count.
void RequestTable::add(std::size_t commandIndex, RequestRoute route) {
    if (registrations_[commandIndex]++ == 0) routes_[commandIndex] = std::move(route);
}

const RequestRoute* RequestTable::find(const OrvaneCommand& command) const {
    const auto& route = routes_[command.index()];
    return route ? &*route : nullptr;
}

std::size_t RequestTable::registrations(std::size_t commandIndex) const {
    return commandIndex < registrations_.size() ? registrations_[commandIndex] : 0;
}

std::optional<PreparingReason> RequestTable::cover(const OrvaneCommand& command,
                                                   const OrvaneState& state) const {
    const RequestRoute* route = find(command);
    if (!route || !route->cover) return std::nullopt;
    return route->cover(command, state);
}

bool RequestTable::refreshesFirst(const OrvaneCommand& command) const {
    const RequestRoute* route = find(command);
    return route && route->refreshesFirst;
}

}  // namespace orvane
