#include "AI/ArrangedNode.h"

#include "Codec/JSONVariant.h"

namespace orvane {

void JSONCodec<ArrangedNode>::write(JSONWriter& writer, const ArrangedNode& node) {
    writeJSON(writer, node.variant());
}

ArrangedNode JSONCodec<ArrangedNode>::read(const JSONReader& reader) {
    return ArrangedNode(readValue<ArrangedNode::Variant>(reader));
}

}  // namespace orvane
