/*
 * Reads, writes and builds arrange trees, whose nodes are tab groups or two-way splits. The reader
 * also takes shorthand, a bare item or a split with a list of panes, and expands it at once, so
 * the writer knows just the two basic forms. For a pane list the optional sizes first become
 * shares summing to 1, and the shares then become the ratios of nested splits. Alongside each node
 * the reader carries its written height, to refuse a tree whose expanded form would nest too
 * deeply.
 */
#include "AI/ArrangeNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Codec/DecodeFailure.h"
#include "Codec/JSONCodec.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

constexpr double minimumRatio = 0.1;
constexpr double maximumRatio = 0.9;

// Keeps either side of a split at a tenth of the length or more: 0.95 becomes 0.9.
double confined(double ratio) {
    return std::clamp(ratio, minimumRatio, maximumRatio);
}

// Finds a key even when its value is null, so that "panes": null is reported as a bad pane list
// and not read as a split with first and second.
bool hasNodeKey(const JSONReader& object, std::string_view key) {
    for (const auto& [name, value] : object.members()) {
        if (name == key) return true;
    }
    return false;
}

// Reports a failure as lying at a member of the current object; a plain fail on the object's
// reader would not name the key.
[[noreturn]] void failAtKey(std::string_view key, std::string message) {
    DecodeFailure failure = DecodeFailure::at(std::move(message));
    failure.reversedPath.emplace_back(key);
    throw failure;
}

/// A share of a divided length: a number, or a text holding one with spaces and percent
/// signs around it. Above 1 it is a percentage, else a fraction.
double readShare(const JSONReader& r) {
    double x = 0;
    auto kind = r.kind();
    if (kind == JSONReader::Kind::integer || kind == JSONReader::Kind::number) {
        x = r.number();
    } else if (kind == JSONReader::Kind::string) {
        std::string text = r.string();
        auto isPadding = [](char c) { return c == ' ' || c == '%'; };
        auto begin = std::find_if_not(text.begin(), text.end(), isPadding);
        // The backward search stops at begin, so a text of nothing but padding gives an empty
        // range, refused below.
        auto end =
            std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), isPadding).base();
        const char* first = text.data() + (begin - text.begin());
        const char* last = text.data() + (end - text.begin());
        auto [stop, error] = std::from_chars(first, last, x);
        // The number has to fill the whole trimmed range: "30 %" passes, "30 px" does not.
        if (first == last || error != std::errc() || stop != last)
            r.fail("a share is a number or a percentage");
    } else {
        r.fail("a share is a number or a percentage");
    }
    // Written as a negation so that NaN, which from_chars accepts as text, is refused too. Both
    // bounds are excluded.
    if (!(x > 0 && x < 100)) r.fail("a share is between 0 and 100 %");
    // 30 becomes 0.3, while 0.3 stays as it is and 1 means the whole.
    return x > 1 ? x / 100 : x;
}

std::optional<double> readOptionalShare(const JSONReader& object, std::string_view key) {
    auto value = object.member(key);
    if (!value) return std::nullopt;
    return withDecodePath(key, [&] { return readShare(*value); });
}

/// A node as read, and how many levels below its own object its written form reaches.
/// Reading counts every member as a level; the written form is deeper than what was read
/// where the reader expands shorthand (a bare item becomes {"tabs": [item]}, an n-way split
/// a chain of nested splits), so the height is checked against the nesting limit: whatever
/// reads must read again from its own written form.
struct ReadNode {
    ArrangeNode node;
    int height = 1;
};

// An item is one object whose value lies one level down; terminal details add a second level
// because they are members of an inner object.
int writtenHeight(const ArrangeItem& item) {
    const auto* terminal = std::get_if<ArrangeTerminal>(&item.value);
    return terminal && (terminal->command || terminal->cwd || terminal->app) ? 2 : 1;
}

// The array, the item's object and the item's own levels add up: one application tab gives 3, a
// terminal with a command 4, an empty list 1.
int writtenHeight(const std::vector<ArrangeItem>& tabs) {
    int height = 1;
    for (const auto& item : tabs) height = std::max(height, 2 + writtenHeight(item));
    return height;
}

std::string nestingTooDeep() {
    return "nesting is deeper than " + std::to_string(JSONReader::maxDepth) + " levels";
}

ReadNode readNode(const JSONReader& r);

ReadNode readChild(const JSONReader& object, std::string_view key) {
    JSONReader value = object.required(key);
    return withDecodePath(key, [&] { return readNode(value); });
}

// Reads a split given as a list of panes. Nodes, heights and sizes are parallel lists indexed by
// pane, so each pane must add to all three.
ReadNode readNWaySplit(const JSONReader& r, SplitAxis axis) {
    auto panesValue = r.member("panes");
    if (!panesValue) failAtKey("panes", "expected an array");
    const JSONReader& panes = *panesValue;
    std::size_t count = withDecodePath("panes", [&] { return panes.size(); });
    // The last of n panes is written n levels down; refuse before reading them all.
    if (static_cast<std::size_t>(r.depth()) + count >
        static_cast<std::size_t>(JSONReader::maxDepth)) {
        failAtKey("panes", nestingTooDeep());
    }
    std::vector<ArrangeNode> nodes;
    std::vector<int> heights;
    std::vector<std::optional<double>> sizes;
    for (std::size_t index = 0; index < count; ++index) {
        withDecodePath("panes", [&] {
            JSONReader pane = panes.element(index);
            withDecodePath(indexSegment(index), [&] {
                ReadNode read = readNode(pane);
                nodes.push_back(std::move(read.node));
                heights.push_back(read.height);
                // The size stands in the pane's own object, next to its tabs, split or item keys,
                // and is read from there a second time.
                sizes.push_back(readOptionalShare(pane, "size"));
            });
        });
    }
    // Nesting takes the last node unconditionally, so an empty list must not get past this point.
    if (count < 2) failAtKey("panes", "a split needs at least two panes");
    auto shares = ArrangeNode::shares(sizes);
    if (!shares) r.fail(shares.error().message);
    // Pane k (from 0) is the first side of the k-th nested split, k + 1 levels down; the
    // last pane is the second side of the innermost one.
    int height = 1;
    for (std::size_t index = 0; index < count; ++index) {
        // Three bare application panes have height 3 each and lie at levels 1, 2 and 2, so the
        // split's height is max(4, 5, 5) = 5.
        std::size_t level = index + 1 < count ? index + 1 : count - 1;
        height = std::max(height, static_cast<int>(level) + heights[index]);
    }
    return {ArrangeNode::nest(std::move(nodes), std::move(*shares), axis), height};
}

ReadNode readNode(const JSONReader& r) {
    if (!r.isObject()) r.fail("expected an object");
    ReadNode result;
    if (r.member("tabs")) {
        auto items = readMember<std::vector<ArrangeItem>>(r, "tabs");
        int height = writtenHeight(items);
        result = {ArrangeNode::tabs(std::move(items)), height};
    } else if (r.member("split")) {
        // Lowercased first, so "Horizontal" is accepted as well.
        std::string axisText = UnicodeText::lowercased(readMember<std::string>(r, "split"));
        auto axis = enumFromRawValue<SplitAxis>(axisText);
        if (!axis) failAtKey("split", "split is horizontal or vertical");
        if (hasNodeKey(r, "panes")) {
            result = readNWaySplit(r, *axis);
        } else {
            // Without a ratio the sides are equal. A given one may be a percentage, and is clamped
            // after conversion: 95 becomes 0.95, then 0.9.
            double ratio = confined(readOptionalShare(r, "ratio").value_or(0.5));
            ReadNode first = readChild(r, "first");
            ReadNode second = readChild(r, "second");
            int height = 1 + std::max(first.height, second.height);
            result = {
                ArrangeNode::split(*axis, ratio, std::move(first.node), std::move(second.node)),
                height};
        }
    } else {
        // An object with neither tabs nor split is taken as a single item and wrapped in a tab
        // group of one, which adds the two levels counted here.
        ArrangeItem item = readValue<ArrangeItem>(r);
        int height = 2 + writtenHeight(item);
        result = {ArrangeNode::tabs({std::move(item)}), height};
    }
    // Children have passed this test at the depth they were read from. Repeating it for the parent
    // catches the levels that expansion into nested splits adds above them.
    if (r.depth() + result.height > JSONReader::maxDepth) r.fail(nestingTooDeep());
    return result;
}

}  // namespace

// Compares the subtrees themselves and not the pointers, so trees built separately can be equal.
// Both sides must be set; ratios have to match exactly.
bool ArrangeNode::Split::operator==(const Split& other) const {
    return axis == other.axis && ratio == other.ratio && *first == *other.first &&
           *second == *other.second;
}

// Stores the ratio as given: the callers here clamp it beforehand.
ArrangeNode ArrangeNode::split(SplitAxis axis, double ratio, ArrangeNode first,
                               ArrangeNode second) {
    return ArrangeNode(Split{axis, ratio, std::make_shared<const ArrangeNode>(std::move(first)),
                             std::make_shared<const ArrangeNode>(std::move(second))});
}

// Turns optional pane sizes into shares that sum to 1. Panes without a size divide what the others
// leave: 0.5, none, none gives 0.5, 0.25, 0.25.
Result<std::vector<double>, AIToolError> ArrangeNode::shares(
    const std::vector<std::optional<double>>& sizes) {
    double sized = 0;
    std::size_t unsized = 0;
    for (const auto& size : sizes) {
        if (size)
            sized += *size;
        else
            ++unsized;
    }
    double rest = 1 - sized;
    // Sizes of 0.5 and 0.5 leave nothing for a third pane without one, which is refused instead of
    // getting no room. When all panes are sized, any sum is accepted.
    if (unsized > 0 && rest <= 0) {
        return Failure{AIToolError{std::string(noRoomForUnsizedPanes)}};
    }
    std::vector<double> result;
    result.reserve(sizes.size());
    double total = 0;
    for (const auto& size : sizes) {
        result.push_back(size ? *size : rest / static_cast<double>(unsized));
        total += result.back();
    }
    // Scales sizes that do not add up to 1, keeping their proportions: 0.6 and 0.6 become 0.5 and
    // 0.5.
    for (double& share : result) share /= total;
    return result;
}

// Chains the panes into two-way splits, each pane beside all that follow it. Needs at least one
// node and a share for each.
ArrangeNode ArrangeNode::nest(std::vector<ArrangeNode> nodes, std::vector<double> shares,
                              SplitAxis axis) {
    // Built from the innermost split outwards.
    ArrangeNode result = std::move(nodes.back());
    double restShare = shares.back();
    // Starts at the last pane but one and counts down to 0; the test comes before the decrement,
    // so the unsigned index never wraps inside the body.
    for (std::size_t index = nodes.size() - 1; index-- > 0;) {
        restShare += shares[index];
        // A split's ratio is relative to its own area, hence the division by the share of this
        // pane and all after it. Shares 0.5, 0.25, 0.25 give 0.25 / 0.5 = 0.5 inside and 0.5 / 1 =
        // 0.5 outside. Clamping can move a small pane off its share: 0.05 beside 0.95 gets 0.1.
        result = split(axis, confined(shares[index] / restShare), std::move(nodes[index]),
                       std::move(result));
    }
    return result;
}

void JSONCodec<ArrangeNode>::write(JSONWriter& w, const ArrangeNode& node) {
    w.beginObject();
    if (const auto* tabs = node.tabsIfAny()) {
        w.key("tabs");
        writeJSON(w, tabs->items);
    } else {
        const auto& split = *node.splitIfAny();
        w.key("split");
        writeJSON(w, split.axis);
        w.key("ratio");
        writeJSON(w, split.ratio);
        w.key("first");
        writeJSON(w, *split.first);
        w.key("second");
        writeJSON(w, *split.second);
    }
    w.endObject();
}

// The height matters only during reading, where the limit has been checked, and is dropped here.
ArrangeNode JSONCodec<ArrangeNode>::read(const JSONReader& r) {
    return readNode(r).node;
}

}  // namespace orvane
