#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Declarative/Node.h"

namespace orvane {

/// A row of equal segments of which exactly one is selected, on a faint rounded track: the
/// welcome window's preview choice and a display's mode in the settings share it. A click on a
/// segment, or `DeclarativeHost::set(identifier, label)`, hands `select` that segment's index;
/// picking the selected one again calls nothing. Each segment is found by `identifier`, a dot
/// and its label. Holds no state: parents rebuild it with their own.
struct SegmentedPicker {
    /// The segments' labels, in order.
    std::vector<std::string> choices;
    /// The index of the selected label; one past the end selects none.
    std::size_t selection = 0;
    std::function<void(std::size_t)> select;
    double width = 0;
    std::string identifier;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
