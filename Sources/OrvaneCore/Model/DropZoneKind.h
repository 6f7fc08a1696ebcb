#pragma once

#include <optional>

#include "Model/SplitAxis.h"

namespace orvane {

/// What dropping a dragged window onto another would do: split the target's pane along an
/// axis, or join it as a tab. It has no JSON form.
class DropZoneKind {
  public:
    static DropZoneKind split(SplitAxis axis) { return DropZoneKind(axis); }
    static DropZoneKind tab() { return DropZoneKind(std::nullopt); }

    bool isTab() const { return !axis_; }
    bool isSplit() const { return axis_.has_value(); }
    /// The axis of a split; absent for a tab.
    std::optional<SplitAxis> axis() const { return axis_; }

    bool operator==(const DropZoneKind&) const = default;

  private:
    explicit DropZoneKind(std::optional<SplitAxis> axis) : axis_(axis) {}
    std::optional<SplitAxis> axis_;
};

}  // namespace orvane
