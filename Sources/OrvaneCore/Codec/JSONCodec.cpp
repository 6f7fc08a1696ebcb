/*
 * Joins path segments outermost first, so the reversed path "name", "[0]", "items" becomes
 * "items[0].name".
 */
#include "Codec/JSONCodec.h"

namespace orvane {

std::string decodePathText(const DecodeFailure& failure) {
    std::string path;
    for (auto it = failure.reversedPath.rbegin(); it != failure.reversedPath.rend(); ++it) {
        if (!path.empty() && !it->starts_with("[")) path += '.';
        path += *it;
    }
    return path;
}

}  // namespace orvane
