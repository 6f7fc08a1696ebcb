#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"

namespace orvane {

/// The JSON text of one version of the model, made by the first answer of that version
/// that is written out and shared by all the others: a daemon answering many reads of an
/// unchanged model encodes it once. Whoever hands one to several answers guarantees that
/// each of them carries the very model it stands for.
class RenderedState {
  public:
    /// The compact JSON text of `state` with unsorted keys and invalid UTF-8 replaced,
    /// rendered on the first call and given again by every later one; null when `state`
    /// has no JSON form (the caller then encodes it itself and reports that). Any thread.
    const std::string* text(const OrvaneState& state);

  private:
    std::mutex lock_;
    bool rendered_ = false;            ///< under `lock_`
    std::optional<std::string> text_;  ///< under `lock_`; fixed once `rendered_`
};

}  // namespace orvane
