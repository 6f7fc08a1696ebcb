#pragma once

#include <functional>
#include <string>

#include "Voice/ParakeetEngine.h"

namespace orvane {

/// The settings' one sentence on the second speech engine. A download fraction is held to
/// 0...1 first (one that is not a number counts as 0), so any status gives a sentence;
/// `bothModelSetsOnDisk` is asked only for `notInstalled`. Pure.
std::string parakeetDescription(const ParakeetEngine::Status& status,
                                const std::function<bool()>& bothModelSetsOnDisk);

}  // namespace orvane
