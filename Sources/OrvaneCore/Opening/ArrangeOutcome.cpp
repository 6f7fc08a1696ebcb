/*
 * Turns an arrange report, or a single placed item of it, into JSON text through one shared
 * encoder call, and words the message for a request that opened nothing.
 */
#include "Opening/ArrangeOutcome.h"

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

template <class T>
std::string sortedJSON(const T& value) {
    auto text = encodeJSON(value, JSONStyle::compactSorted());
    return text.ok() ? std::move(text).value() : std::string("{}");
}

}  // namespace

std::string ArrangeOutcome::json() const {
    return sortedJSON(*this);
}

std::string ArrangeOutcome::json(const Placed& placed) {
    return sortedJSON(placed);
}

std::string ArrangeOutcome::nothingOpenedMessage(const std::vector<Failed>& failed) {
    std::string text = "Nothing could be opened: ";
    for (std::size_t index = 0; index < failed.size(); ++index) {
        // The separator goes before each entry but the first, so an empty list leaves just the
        // opening words.
        if (index > 0) text += "; ";
        text += failed[index].item + ": " + failed[index].reason;
    }
    return text;
}

}  // namespace orvane
