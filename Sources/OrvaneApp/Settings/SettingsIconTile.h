#pragma once

#include <string>

#include "Declarative/Node.h"
#include "Declarative/Paint.h"
#include "Overlays/CenteredSymbol.h"

namespace orvane {

/// The sidebar's coloured icon: a rounded square in a top-to-bottom gradient of `tint` with
/// a white symbol centred over it.
struct SettingsIconTile {
    std::string symbol;
    ui::Paint tint;
    double size = 22;
    /// The process's symbol cache; must outlive the node.
    CenteredSymbol& symbols;

    static double cornerRadius(double size) { return size * 0.28; }
    /// Rounded to the nearest whole point, halves away from zero.
    static double symbolPointSize(double size);

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
