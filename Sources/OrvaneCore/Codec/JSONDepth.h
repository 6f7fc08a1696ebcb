#pragma once

#include <cstddef>
#include <string_view>

namespace orvane {

/// Whether no byte of `text` lies inside more than `limit` open arrays and objects, counting
/// only brackets outside strings. A cheap look at untrusted text before it is parsed, so that
/// nesting the readers would refuse anyway is refused before the parser builds it in memory.
/// It judges nothing else: text that is not JSON may pass, and the parser still fails it.
bool jsonNestingWithin(std::string_view text, std::size_t limit);

}  // namespace orvane
